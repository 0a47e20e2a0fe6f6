// The engine's copies of every directory path a walk entered. File entries point into it, so
// it lives as long as the buckets and the results that refer to it.
#pragma once

#include <cstddef>
#include <string_view>

#include "text_storage.h"

namespace zwil {

class DirectoryPool {
 public:
  // Copies `path`; returns the copy, or nullptr when no memory is left.
  const char* AddSearchPath(std::string_view path) noexcept;
  std::size_t Count() const { return count_; }
  // Releases every copy; only when no entry refers to them any more.
  void Clear() noexcept;

 private:
  TextStorage texts_;
  std::size_t count_ = 0;
};

}  // namespace zwil
