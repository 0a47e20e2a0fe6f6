// Compact storage for many short texts: each is copied, zero-terminated, into large shared
// blocks, so a million file names cost their bytes and little more.
#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

#include "platform/memory_blocks.h"

namespace zwil {

class TextStorage {
 public:
  TextStorage() = default;
  TextStorage(const TextStorage&) = delete;
  TextStorage& operator=(const TextStorage&) = delete;

  // Copies `text` with a terminating zero and returns a view of the copy (terminator not
  // included); the copy lives until Clear() or the storage's end. Throws std::bad_alloc.
  std::string_view Store(std::string_view text);

  // Room for `bytes` bytes, aligned to kAlignment, living as long as a stored text.
  char* Allocate(std::size_t bytes);
  static constexpr std::size_t kAlignment = 4;

  // Releases every stored text.
  void Clear();

  // Bytes held in blocks.
  std::size_t CapacityBytes() const { return capacity_; }

 private:
  std::vector<platform::LargeBlock> blocks_;
  char* next_ = nullptr;
  std::size_t left_ = 0;
  std::size_t capacity_ = 0;
};

}  // namespace zwil
