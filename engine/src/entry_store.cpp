#include "entry_store.h"

namespace zwil {

FileEntry* EntryStore::Add(const FileEntry& entry) {
  const std::size_t slot = size_ % kChunkEntries;
  if (slot == 0) chunks_.push_back(std::make_unique_for_overwrite<FileEntry[]>(kChunkEntries));
  FileEntry* stored = &chunks_.back()[slot];
  *stored = entry;
  ++size_;
  return stored;
}

void EntryStore::Clear() {
  chunks_.clear();
  size_ = 0;
}

}  // namespace zwil
