/*
 * Walks an overlong path down directory by directory, holding one descriptor at a time, until the
 * remainder, which points into the caller's string, is short enough.
 */
#include "platform/anchored_path.h"

#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace zwil::platform {

AnchoredPath::AnchoredPath(const char* path) : directory_(AT_FDCWD), rest_(path) {
  if (path == nullptr) {
    error_ = EINVAL;
    return;
  }
  std::size_t length = std::strlen(path);
  std::string piece;
  while (length >= PATH_MAX) {
    // The longest piece ending at a separator that the system still takes.
    const void* separator = ::memrchr(rest_, '/', PATH_MAX - 1);
    if (separator == nullptr) {
      error_ = ENAMETOOLONG;
      break;
    }
    const auto* cut = static_cast<const char*>(separator);
    piece.assign(rest_, cut);
    // Happens only when the cut falls on an absolute path's leading slash.
    if (piece.empty()) piece = "/";
    const int next = ::openat(directory_, piece.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) {
      error_ = errno;
      break;
    }
    // The old anchor had to stay open until openat had resolved the piece against it.
    if (directory_ != AT_FDCWD) ::close(directory_);
    directory_ = next;
    while (*cut == '/') ++cut;
    length -= static_cast<std::size_t>(cut - rest_);
    rest_ = cut;
  }
  if (error_ != 0) {
    if (directory_ >= 0) ::close(directory_);
    // Keeps the destructor from closing the descriptor twice; AT_FDCWD is negative, so neither
    // check closes it.
    directory_ = -1;
  }
}

AnchoredPath::~AnchoredPath() {
  if (directory_ >= 0) ::close(directory_);
}

}  // namespace zwil::platform
