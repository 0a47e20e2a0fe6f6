// Storage for the file entries of a search: entries never move once stored, so buckets,
// results and indexes refer to them by address, and growth copies nothing. The status (times,
// identity, link count) of the entries that have one is kept beside, out of the entries' way.
// Entries are stored in streams, each in chunks of its own: the entries of one stream lie close
// together, so that a pass over them in any order (the grouping's over one bucket, the records'
// over the groups of one bucket) meets few pages of memory, which on a large search keeps it within
// what the processor's address caches hold.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "block_supply.h"
#include "file_entry.h"
#include "platform/memory_blocks.h"

namespace zwil {

class EntryStore {
 public:
  EntryStore() = default;
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;

  // Takes the blocks for entries from `supply` (none: allocates them) from now on.
  void TakeBlocksFrom(BlockSupply* supply) { supply_ = supply; }
  // Stores a copy of `entry` in `stream`, and `status` with it where given; throws
  // std::bad_alloc.
  FileEntry* Add(const FileEntry& entry, const FileStatus* status = nullptr,
                 std::uint8_t stream = 0);
  // The status stored with an entry that Add returned; all zero (identity unknown) for one
  // stored without. It is found from the entry's address, so ask with the stored entry itself,
  // never a copy.
  static FileStatus StatusOf(const FileEntry& entry);
  void Clear();
  std::size_t Size() const { return size_; }

 private:
  // Chunks are cut from large blocks, each on a kChunkBytes boundary. A chunk's first place
  // holds a header, so that an entry finds its chunk from its own address, and the chunk its
  // table of statuses; a chunk has such a table once one of its entries needs it.
  struct ChunkHeader {
    FileStatus* Statuses = nullptr;
  };
  static constexpr std::size_t kChunkBytes = std::size_t{64} << 10;
  static_assert(sizeof(ChunkHeader) <= sizeof(FileEntry));
  static_assert(platform::kLargeBlockBytes % kChunkBytes == 0);
  static constexpr std::size_t kChunkEntries = kChunkBytes / sizeof(FileEntry) - 1;
  // Where a stream's next entry goes, and how many more its chunk holds.
  struct Stream {
    FileEntry* Next = nullptr;
    std::size_t Left = 0;
  };
  // A fresh chunk, cut from the last block or from a new one.
  char* CutChunk();
  static char* ChunkOf(const FileEntry& entry);
  // The entry's place in its chunk, counted from the first entry after the header.
  static std::size_t PlaceInChunk(const FileEntry& entry);

  std::vector<platform::LargeBlock> blocks_;
  char* uncut_ = nullptr;  // the first chunk of the last block not cut yet
  std::size_t uncutChunks_ = 0;
  std::array<Stream, 256> streams_{};
  std::vector<std::unique_ptr<FileStatus[]>> statuses_;
  BlockSupply* supply_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace zwil
