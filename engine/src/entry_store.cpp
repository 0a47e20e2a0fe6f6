#include "entry_store.h"

#include <cstdint>
#include <new>

namespace zwil {
namespace {

char* ChunkOf(const FileEntry& entry) {
  const auto address = reinterpret_cast<std::uintptr_t>(&entry);
  return reinterpret_cast<char*>(address & ~(std::uintptr_t{platform::kLargeBlockBytes} - 1));
}

// The entry's place in its chunk, counted from the first entry after the header.
std::size_t PlaceInChunk(const FileEntry& entry) {
  return static_cast<std::size_t>(reinterpret_cast<const char*>(&entry) - ChunkOf(entry)) /
             sizeof(FileEntry) -
         1;
}

}  // namespace

FileEntry* EntryStore::Add(const FileEntry& entry, const FileTimes* times) {
  if (size_ % kChunkEntries == 0) {
    chunks_.reserve(chunks_.size() + 1);
    chunks_.push_back(supply_ != nullptr
                          ? supply_->Take()
                          : platform::AllocateLargeBlock(platform::kLargeBlockBytes));
    auto* chunk = static_cast<char*>(chunks_.back().get());
    new (chunk) ChunkHeader;
    next_ = reinterpret_cast<FileEntry*>(chunk + sizeof(FileEntry));
  }
  auto* header = reinterpret_cast<ChunkHeader*>(chunks_.back().get());
  if (times != nullptr && header->Times == nullptr) {
    times_.reserve(times_.size() + 1);
    times_.push_back(std::make_unique<FileTimes[]>(kChunkEntries));
    header->Times = times_.back().get();
  }
  FileEntry* stored = new (next_) FileEntry(entry);
  stored->TimesKept = times != nullptr;
  if (times != nullptr) header->Times[PlaceInChunk(*stored)] = *times;
  ++next_;
  ++size_;
  return stored;
}

FileTimes EntryStore::TimesOf(const FileEntry& entry) {
  if (!entry.TimesKept) return {};
  return reinterpret_cast<const ChunkHeader*>(ChunkOf(entry))->Times[PlaceInChunk(entry)];
}

void EntryStore::Clear() {
  times_.clear();
  chunks_.clear();
  next_ = nullptr;
  size_ = 0;
}

}  // namespace zwil
