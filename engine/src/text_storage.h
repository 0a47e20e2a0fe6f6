// Compact storage for many short texts: each is copied, zero-terminated, into large shared
// blocks, so a million file names cost their bytes and little more.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "block_supply.h"
#include "platform/memory_blocks.h"

namespace zwil {

class TextStorage {
 public:
  TextStorage() = default;
  TextStorage(const TextStorage&) = delete;
  TextStorage& operator=(const TextStorage&) = delete;

  // Takes its blocks from `supply` (none: allocates them) from now on.
  void TakeBlocksFrom(BlockSupply* supply) { supply_ = supply; }
  // Copies `text` with a terminating zero and returns a view of the copy (terminator not
  // included); the copy lives until Clear() or the storage's end. Throws std::bad_alloc.
  std::string_view Store(std::string_view text);

  // Room for `bytes` bytes, aligned to kAlignment, living as long as a stored text.
  char* Allocate(std::size_t bytes);
  static constexpr std::size_t kAlignment = 4;

  // Room as Allocate gives it, with a number that finds it again through RoomOf: four bytes
  // instead of a pointer's eight, for indexes that refer to very many texts. A number is never
  // 0. The rooms of one `stream` lie together, in pieces of their own, so that a pass over
  // the texts of one stream meets few pages of memory. Throws std::bad_alloc, also for more
  // than kLargeBlockBytes and when the numbers run out (past 16 GiB of texts).
  struct NumberedRoom {
    char* Room;
    std::uint32_t Number;
  };
  NumberedRoom AllocateNumbered(std::size_t bytes, std::uint8_t stream = 0);
  char* RoomOf(std::uint32_t number) const {
    const std::uint32_t place = number - 1;
    return static_cast<char*>(blocks_[place >> kOffsetBits].get()) +
           std::size_t{place & kOffsetMask} * kAlignment;
  }

  // Releases every stored text.
  void Clear();

  // Bytes held in blocks.
  std::size_t CapacityBytes() const { return capacity_; }

 private:
  // A number is one more than the block's index above the room's offset in the block, counted
  // in units of kAlignment.
  static constexpr unsigned kOffsetBits = 19;
  static constexpr std::uint32_t kOffsetMask = (std::uint32_t{1} << kOffsetBits) - 1;
  static_assert(platform::kLargeBlockBytes / kAlignment == std::size_t{1} << kOffsetBits);
  // The last index is left out, so that no number wraps round to 0.
  static constexpr std::size_t kMostNumberedBlocks = (std::size_t{1} << (32 - kOffsetBits)) - 1;

  static std::size_t RoundedUp(std::size_t bytes) {
    return (bytes + kAlignment - 1) / kAlignment * kAlignment;
  }
  // Where a stream's next numbered room goes: a piece cut from a block, whose index it keeps.
  struct Piece {
    char* Next = nullptr;
    std::size_t Left = 0;
    std::uint32_t Block = 0;
  };
  static constexpr std::size_t kPieceBytes = std::size_t{64} << 10;

  std::vector<platform::LargeBlock> blocks_;
  BlockSupply* supply_ = nullptr;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t capacity_ = 0;
  std::array<Piece, 256> pieces_{};
};

}  // namespace zwil
