// Large zero-filled memory blocks for the engine's bulk stores. A block used at random places all
// over asks the system for huge pages. memory_blocks_posix.cpp is the Linux twin.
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

// How a block is used, which decides the size of its pages. A block read at random places all
// over (a hash index) asks for huge pages: one entry of the processor's address cache then
// covers 2 MiB of it instead of 4 KiB. A block filled front to back and read a piece at a time
// does not: it misses that cache little, and a fresh huge page can cost many times what the
// same memory costs in small pages, where the system has to gather and zero 2 MiB at once (on
// a virtual machine, the host may have to back the whole of it first).
enum class BlockAccess { InPieces, AllOver };

// A zero-filled block of at least `bytes` bytes, starting on a kLargeBlockBytes boundary;
// throws std::bad_alloc.
LargeBlock AllocateLargeBlock(std::size_t bytes, BlockPages pages = BlockPages::OnFirstWrite,
                              BlockAccess access = BlockAccess::InPieces);

}  // namespace zwil::platform
