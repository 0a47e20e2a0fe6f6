/*
 * Hands out fixed places for file entries by cutting large blocks into aligned chunks, each filled
 * by a single stream. Add writes an entry at its stream's next place and its status into a side
 * table hung on the chunk's header. StatusOf goes back from the entry's address to that table, so
 * it needs no store object.
 */
#include "entry_store.h"

#include <cstdint>
#include <new>

namespace zwil {

char* EntryStore::ChunkOf(const FileEntry& entry) {
  const auto address = reinterpret_cast<std::uintptr_t>(&entry);
  // Clearing the low 16 bits gives the chunk's start, which holds only because chunks lie on 64
  // KiB boundaries: 0x52340 becomes 0x50000.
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

FileEntry* EntryStore::Add(const FileEntry& entry, const FileStatus* status, std::uint8_t stream) {
  Stream& into = streams_[stream];
  if (into.Left == 0) {
    into.Next = reinterpret_cast<FileEntry*>(CutChunk() + sizeof(FileEntry));
    into.Left = kChunkEntries;
  }
  auto* header = reinterpret_cast<ChunkHeader*>(ChunkOf(*into.Next));
  if (status != nullptr && header->Statuses == nullptr) {
    statuses_.reserve(statuses_.size() + 1);
    statuses_.push_back(std::make_unique<FileStatus[]>(kChunkEntries));
    header->Statuses = statuses_.back().get();
  }
  FileEntry* stored = new (into.Next) FileEntry(entry);
  // Overrides the flag copied from the caller's entry, since StatusOf relies on it before it
  // touches a table that may be null.
  stored->StatusKept = status != nullptr;
  if (status != nullptr) header->Statuses[PlaceInChunk(*stored)] = *status;
  ++into.Next;
  --into.Left;
  ++size_;
  // The stream's next entry is written some files from now, among the other streams' entries:
  // its memory is asked for now, so that it is there by then and the write does not wait.
  if (into.Left != 0) __builtin_prefetch(reinterpret_cast<char*>(into.Next + 1) - 1, 1);
  return stored;
}

FileStatus EntryStore::StatusOf(const FileEntry& entry) {
  if (!entry.StatusKept) return {};
  return reinterpret_cast<const ChunkHeader*>(ChunkOf(entry))->Statuses[PlaceInChunk(entry)];
}

void EntryStore::Clear() {
  statuses_.clear();
  blocks_.clear();
  uncut_ = nullptr;
  uncutChunks_ = 0;
  // The streams point into the blocks just released; with Left at zero, each one's next Add cuts a
  // fresh chunk.
  streams_.fill({});
  size_ = 0;
}

}  // namespace zwil
