// Storage for the file entries of a search: entries never move once stored, so buckets,
// results and indexes refer to them by address, and growth copies nothing.
#pragma once

#include <cstddef>
#include <vector>

#include "file_entry.h"
#include "platform/memory_blocks.h"

namespace zwil {

class EntryStore {
 public:
  EntryStore() = default;
  EntryStore(const EntryStore&) = delete;
  EntryStore& operator=(const EntryStore&) = delete;

  // Stores a copy of `entry`; throws std::bad_alloc.
  FileEntry* Add(const FileEntry& entry);
  void Clear();
  std::size_t Size() const { return size_; }

 private:
  static constexpr std::size_t kChunkEntries = platform::kLargeBlockBytes / sizeof(FileEntry);

  std::vector<platform::LargeBlock> chunks_;
  FileEntry* next_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace zwil
