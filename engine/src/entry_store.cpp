#include "entry_store.h"

#include <new>

namespace zwil {

FileEntry* EntryStore::Add(const FileEntry& entry) {
  if (size_ % kChunkEntries == 0) {
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back(platform::AllocateLargeBlock(kChunkEntries * sizeof(FileEntry)));
    next_ = static_cast<FileEntry*>(chunks_.back().get());
  }
  FileEntry* stored = new (next_) FileEntry(entry);
  ++next_;
  ++size_;
  return stored;
}

void EntryStore::Clear() {
  chunks_.clear();
  next_ = nullptr;
  size_ = 0;
}

}  // namespace zwil
