#include "text_storage.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace zwil {

std::string_view TextStorage::Store(std::string_view text) {
  char* copy = Allocate(text.size() + 1);
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return {copy, text.size()};
}

char* TextStorage::Allocate(std::size_t bytes) {
  const std::size_t needed = RoundedUp(bytes);
  if (needed > left_) {
    const std::size_t size = std::max(platform::kLargeBlockBytes, needed);
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(supply_ != nullptr && size == platform::kLargeBlockBytes
                          ? supply_->Take()
                          : platform::AllocateLargeBlock(size));
    next_ = static_cast<char*>(blocks_.back().get());
    left_ = size;
    capacity_ += size;
  }
  char* room = next_;
  next_ += needed;
  left_ -= needed;
  return room;
}

TextStorage::NumberedRoom TextStorage::AllocateNumbered(std::size_t bytes, std::uint8_t stream) {
  const std::size_t needed = std::max(RoundedUp(bytes), kAlignment);
  if (needed > platform::kLargeBlockBytes) throw std::bad_alloc();
  Piece& piece = pieces_[stream];
  if (needed > piece.Left) {
    // A new piece, of a room's size where the room is larger. A number holds the block's index
    // and the room's offset in the block, so the piece must lie within the block's first
    // kLargeBlockBytes (only a block made for one long text is larger), and a new block must
    // leave its index a number.
    const std::size_t size = std::max(needed, kPieceBytes);
    const bool fitsLastBlock =
        size <= left_ &&
        static_cast<std::size_t>(next_ - static_cast<char*>(blocks_.back().get())) + size <=
            platform::kLargeBlockBytes;
    if (!fitsLastBlock) {
      if (blocks_.size() >= kMostNumberedBlocks) throw std::bad_alloc();
      left_ = 0;
    }
    piece.Next = Allocate(size);
    piece.Left = size;
    piece.Block = static_cast<std::uint32_t>(blocks_.size() - 1);
  }
  char* room = piece.Next;
  piece.Next += needed;
  piece.Left -= needed;
  const auto offset =
      static_cast<std::size_t>(room - static_cast<char*>(blocks_[piece.Block].get()));
  const auto place = (piece.Block << kOffsetBits) | static_cast<std::uint32_t>(offset / kAlignment);
  return {room, place + 1};
}

void TextStorage::Clear() {
  blocks_.clear();
  next_ = nullptr;
  left_ = 0;
  capacity_ = 0;
  pieces_.fill({});
}

}  // namespace zwil
