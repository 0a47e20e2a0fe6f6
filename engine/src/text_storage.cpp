#include "text_storage.h"

#include <algorithm>
#include <cstring>

namespace zwil {

std::string_view TextStorage::Store(std::string_view text) {
  const std::size_t needed = text.size() + 1;
  if (needed > left_) {
    const std::size_t size = std::max(platform::kLargeBlockBytes, needed);
    blocks_.reserve(blocks_.size() + 1);
    blocks_.push_back(platform::AllocateLargeBlock(size));
    next_ = static_cast<char*>(blocks_.back().get());
    left_ = size;
    capacity_ += size;
  }
  char* copy = next_;
  std::memcpy(copy, text.data(), text.size());
  copy[text.size()] = '\0';
  next_ += needed;
  left_ -= needed;
  return {copy, text.size()};
}

void TextStorage::Clear() {
  blocks_.clear();
  next_ = nullptr;
  left_ = 0;
  capacity_ = 0;
}

}  // namespace zwil
