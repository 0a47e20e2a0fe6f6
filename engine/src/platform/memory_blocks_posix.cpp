#include <sys/mman.h>

#include <cerrno>
#include <cstdint>
#include <new>

#include "platform/memory_blocks.h"

namespace zwil::platform {
namespace {

std::size_t RoundUp(std::size_t bytes, std::size_t unit) {
  return (bytes + unit - 1) / unit * unit;
}

}  // namespace

void LargeBlockRelease::operator()(void* block) const noexcept {
  if (block != nullptr) ::munmap(block, bytes);
}

LargeBlock AllocateLargeBlock(std::size_t bytes, BlockPages pages, BlockAccess access) {
  const std::size_t size = RoundUp(bytes == 0 ? 1 : bytes, kLargeBlockBytes);
  // Map one huge page more than needed and trim both ends, so the block starts on a huge-page
  // boundary; anonymous pages arrive zero-filled.
  const std::size_t mapped = size + kLargeBlockBytes;
  void* raw = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) throw std::bad_alloc();
  const auto start = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = RoundUp(start, kLargeBlockBytes);
  if (aligned > start) ::munmap(raw, aligned - start);
  const std::uintptr_t end = start + mapped;
  if (end > aligned + size) ::munmap(reinterpret_cast<void*>(aligned + size), end - aligned - size);
  void* block = reinterpret_cast<void*>(aligned);
  if (access == BlockAccess::AllOver) {
    ::madvise(block, size, MADV_HUGEPAGE);  // a hint: refused where huge pages are off
  }
  LargeBlock owned(block, LargeBlockRelease{size});
  if (pages == BlockPages::Present && ::madvise(block, size, MADV_POPULATE_WRITE) != 0) {
    if (errno == ENOMEM) throw std::bad_alloc();
    // A kernel without MADV_POPULATE_WRITE (before Linux 5.14): a write to each page does it.
    auto* bytesOf = static_cast<volatile char*>(block);
    for (std::size_t offset = 0; offset < size; offset += 4096) bytesOf[offset] = 0;
  }
  return owned;
}

}  // namespace zwil::platform
