/*
 * Stores directory paths and counts them; when memory runs out, the caller gets nullptr and the
 * count stays unchanged.
 */
#include "directory_pool.h"

#include <new>

namespace zwil {

const char* DirectoryPool::AddSearchPath(std::string_view path) noexcept {
  try {
    const std::string_view copy = texts_.Store(path);
    ++count_;
    return copy.data();
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

void DirectoryPool::Clear() noexcept {
  texts_.Clear();
  count_ = 0;
}

}  // namespace zwil
