// Storage for the file entries of a search: entries never move once stored, so buckets,
// results and indexes refer to them by address, and growth copies nothing. The times of the
// entries that have them are kept beside, out of the entries' way.
#pragma once

#include <cstddef>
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
  // Stores a copy of `entry`, and `times` with it where given; throws std::bad_alloc.
  FileEntry* Add(const FileEntry& entry, const FileTimes* times = nullptr);
  // The times stored with an entry that Add returned; all zero for one stored without. They
  // are found from the entry's address, so ask with the stored entry itself, never a copy.
  static FileTimes TimesOf(const FileEntry& entry);
  void Clear();
  std::size_t Size() const { return size_; }

 private:
  // Each chunk is one large block, which starts on a kLargeBlockBytes boundary. Its first
  // place holds a header, so that an entry finds its chunk from its own address, and the
  // chunk its table of times; a chunk has such a table once one of its entries has times.
  struct ChunkHeader {
    FileTimes* Times = nullptr;
  };
  static_assert(sizeof(ChunkHeader) <= sizeof(FileEntry));
  static constexpr std::size_t kChunkEntries = platform::kLargeBlockBytes / sizeof(FileEntry) - 1;

  std::vector<platform::LargeBlock> chunks_;
  std::vector<std::unique_ptr<FileTimes[]>> times_;
  BlockSupply* supply_ = nullptr;
  FileEntry* next_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace zwil
