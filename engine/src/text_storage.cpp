#include "text_storage.h"

#include <algorithm>
#include <cstring>

namespace zwil {

std::string_view TextStorage::Store(std::string_view text) {
  char* copy = Allocate(text.size() + 1);
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  return {copy, text.size()};
}

char* TextStorage::Allocate(std::size_t bytes) {
  const std::size_t needed = (bytes + kAlignment - 1) / kAlignment * kAlignment;
  if (needed > left_) {
    const std::size_t size = std::max(platform::kLargeBlockBytes, needed);
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(platform::AllocateLargeBlock(size));
    next_ = static_cast<char*>(blocks_.back().get());
    left_ = size;
    capacity_ += size;
  }
  char* room = next_;
  next_ += needed;
  left_ -= needed;
  return room;
}

void TextStorage::Clear() {
  blocks_.clear();
  next_ = nullptr;
  left_ = 0;
  capacity_ = 0;
}

}  // namespace zwil
