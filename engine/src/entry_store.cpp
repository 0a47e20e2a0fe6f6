#include "entry_store.h"

#include <cstdint>
#include <new>

namespace zwil {

char* EntryStore::ChunkOf(const FileEntry& entry) {
  const auto address = reinterpret_cast<std::uintptr_t>(&entry);
  return reinterpret_cast<char*>(address & ~(std::uintptr_t{kChunkBytes} - 1));
}

std::size_t EntryStore::PlaceInChunk(const FileEntry& entry) {
  return static_cast<std::size_t>(reinterpret_cast<const char*>(&entry) - ChunkOf(entry)) /
             sizeof(FileEntry) -
         1;
}

char* EntryStore::CutChunk() {
  if (uncutChunks_ == 0) {
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(supply_ != nullptr
                          ? supply_->Take()
                          : platform::AllocateLargeBlock(platform::kLargeBlockBytes));
    uncut_ = static_cast<char*>(blocks_.back().get());
    uncutChunks_ = platform::kLargeBlockBytes / kChunkBytes;
  }
  char* chunk = uncut_;
  uncut_ += kChunkBytes;
  --uncutChunks_;
  new (chunk) ChunkHeader;
  return chunk;
}

FileEntry* EntryStore::Add(const FileEntry& entry, const FileTimes* times, std::uint8_t stream,
                           const platform::FileIdentity* identity) {
  Stream& into = streams_[stream];
  if (into.Left == 0) {
    into.Next = reinterpret_cast<FileEntry*>(CutChunk() + sizeof(FileEntry));
    into.Left = kChunkEntries;
  }
  auto* header = reinterpret_cast<ChunkHeader*>(ChunkOf(*into.Next));
  if (times != nullptr && header->Times == nullptr) {
    times_.reserve(times_.size() + 1);
    times_.push_back(std::make_unique<FileTimes[]>(kChunkEntries));
    header->Times = times_.back().get();
  }
  if (identity != nullptr && header->Identities == nullptr) {
    identities_.reserve(identities_.size() + 1);
    identities_.push_back(std::make_unique<platform::FileIdentity[]>(kChunkEntries));
    header->Identities = identities_.back().get();
  }
  FileEntry* stored = new (into.Next) FileEntry(entry);
  stored->TimesKept = times != nullptr;
  if (times != nullptr) header->Times[PlaceInChunk(*stored)] = *times;
  stored->IdentityKept = identity != nullptr;
  if (identity != nullptr) header->Identities[PlaceInChunk(*stored)] = *identity;
  ++into.Next;
  --into.Left;
  ++size_;
  // The stream's next entry is written some files from now, among the other streams' entries:
  // its memory is asked for now, so that it is there by then and the write does not wait.
  if (into.Left != 0) __builtin_prefetch(reinterpret_cast<char*>(into.Next + 1) - 1, 1);
  return stored;
}

FileTimes EntryStore::TimesOf(const FileEntry& entry) {
  if (!entry.TimesKept) return {};
  return reinterpret_cast<const ChunkHeader*>(ChunkOf(entry))->Times[PlaceInChunk(entry)];
}

platform::FileIdentity EntryStore::IdentityOf(const FileEntry& entry) {
  if (!entry.IdentityKept) return {};
  return reinterpret_cast<const ChunkHeader*>(ChunkOf(entry))->Identities[PlaceInChunk(entry)];
}

void EntryStore::Clear() {
  times_.clear();
  identities_.clear();
  blocks_.clear();
  uncut_ = nullptr;
  uncutChunks_ = 0;
  streams_.fill({});
  size_ = 0;
}

}  // namespace zwil
