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

TextStorage::NumberedRoom TextStorage::AllocateNumbered(std::size_t bytes) {
  const std::size_t needed = std::max(RoundedUp(bytes), kAlignment);
  if (needed > platform::kLargeBlockBytes) throw std::bad_alloc();
  // A number holds the block's index and the room's offset in the block, so the room must lie
  // within the block's first kLargeBlockBytes (only a block made for one long text is larger),
  // and a new block must leave its index a number.
  const bool fitsLastBlock =
      needed <= left_ &&
      static_cast<std::size_t>(next_ - static_cast<char*>(blocks_.back().get())) + needed <=
          platform::kLargeBlockBytes;
  if (!fitsLastBlock) {
    if (blocks_.size() >= kMostNumberedBlocks) throw std::bad_alloc();
    left_ = 0;
  }
  char* room = Allocate(needed);
  const auto offset = static_cast<std::size_t>(room - static_cast<char*>(blocks_.back().get()));
  const auto place =
      static_cast<std::uint32_t>(((blocks_.size() - 1) << kOffsetBits) | (offset / kAlignment));
  return {room, place + 1};
}

void TextStorage::Clear() {
  blocks_.clear();
  next_ = nullptr;
  left_ = 0;
  capacity_ = 0;
}

}  // namespace zwil
