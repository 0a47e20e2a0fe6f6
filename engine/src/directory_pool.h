// The engine's copies of every directory path a walk entered. File entries point into it, so
// it outlives the buckets and the results; it is released only with the engine.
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

 private:
  TextStorage texts_;
  std::size_t count_ = 0;
};

}  // namespace zwil
