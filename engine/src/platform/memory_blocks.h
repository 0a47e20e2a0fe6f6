// Large zero-filled memory blocks for the engine's bulk stores. Where the system offers it, a
// block is backed by huge pages, so filling it costs one page fault per 2 MiB instead of one
// per 4 KiB. memory_blocks_posix.cpp is the Linux twin.
#pragma once

#include <cstddef>
#include <memory>

namespace zwil::platform {

// The block size that huge pages serve best; stores size their blocks by it.
inline constexpr std::size_t kLargeBlockBytes = std::size_t{2} << 20;

struct LargeBlockRelease {
  std::size_t bytes = 0;
  void operator()(void* block) const noexcept;
};
using LargeBlock = std::unique_ptr<void, LargeBlockRelease>;

// Whether a block's pages are given memory when the block is first written (the system zeroes
// each page then) or before AllocateLargeBlock returns.
enum class BlockPages { OnFirstWrite, Present };

// A zero-filled block of at least `bytes` bytes, starting on a kLargeBlockBytes boundary;
// throws std::bad_alloc.
LargeBlock AllocateLargeBlock(std::size_t bytes, BlockPages pages = BlockPages::OnFirstWrite);

}  // namespace zwil::platform
