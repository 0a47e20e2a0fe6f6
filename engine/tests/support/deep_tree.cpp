/*
 * Builds and tears down deep directory chains by holding a descriptor for the current directory
 * and naming the next one relative to it, so no call takes the full path of the deep end. The
 * constructor walks down and leaves its descriptor on the last directory, which File writes into,
 * while RemoveTree walks down and back up through "..".
 */
#include "support/deep_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace zwil::testing {
namespace {

[[noreturn]] void Fail(const std::string& what) {
  throw std::runtime_error(what + ": " + std::strerror(errno));
}

}  // namespace

NestedDirectory::NestedDirectory(const std::string& base, const std::vector<std::string>& names)
    : path_(base) {
  descriptor_ = ::open(base.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (descriptor_ < 0) Fail("open " + base);
  for (const std::string& name : names) {
    if (::mkdirat(descriptor_, name.c_str(), 0755) != 0 && errno != EEXIST) Fail("mkdir " + name);
    // The child is opened while its parent's descriptor is still held, since the name means
    // nothing without it. A name that already existed is accepted above, but O_DIRECTORY makes
    // this fail if it is not a directory.
    const int next = ::openat(descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (next < 0) Fail("open " + name);
    ::close(descriptor_);
    descriptor_ = next;
    path_ += "/" + name;
  }
}

NestedDirectory::~NestedDirectory() {
  if (descriptor_ >= 0) ::close(descriptor_);
}

std::string NestedDirectory::File(std::string_view name, std::string_view contents) const {
  const std::string text(name);
  const int fd =
      ::openat(descriptor_, text.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) Fail("create " + text);
  const bool written =
      ::write(fd, contents.data(), contents.size()) == static_cast<ssize_t>(contents.size());
  ::close(fd);
  if (!written) Fail("write " + text);
  return path_ + "/" + text;
}

std::vector<std::string> Repeated(const std::string& name, std::size_t count) {
  return std::vector<std::string>(count, name);
}

void RemoveTree(const std::string& path) {
  int current = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
  if (current < 0) return;
  // The names of the directories entered below `path`, to remove each from its parent.
  std::vector<std::string> entered;
  for (;;) {
    std::string subdirectory;
    // closedir closes the descriptor given to fdopendir, so a duplicate goes in and `current`
    // stays usable for the calls below.
    const int listed = ::dup(current);
    DIR* dir = listed < 0 ? nullptr : ::fdopendir(listed);
    if (dir == nullptr) break;
    while (const dirent* entry = ::readdir(dir)) {
      const char* name = entry->d_name;
      if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) continue;
      struct stat st;
      if (::fstatat(current, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode)) {
        // One subdirectory is enough per pass: the others are found when this directory is listed
        // again.
        if (subdirectory.empty()) subdirectory = name;
      } else {
        ::unlinkat(current, name, 0);
      }
    }
    ::closedir(dir);
    if (!subdirectory.empty()) {
      const int next =
          ::openat(current, subdirectory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NOFOLLOW);
      if (next < 0) break;
      ::close(current);
      current = next;
      entered.push_back(subdirectory);
      continue;
    }
    if (entered.empty()) break;
    // Opening ".." yields a fresh descriptor that lists from the start. For path/a/b, b is removed
    // from a, a is listed again and removed, then `path` itself is listed again.
    const int parent = ::openat(current, "..", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) break;
    ::close(current);
    current = parent;
    // A directory that stays (something in it could not be removed) ends the removal, which
    // would otherwise enter it again and again.
    if (::unlinkat(current, entered.back().c_str(), AT_REMOVEDIR) != 0) break;
    entered.pop_back();
  }
  ::close(current);
  ::rmdir(path.c_str());
}

}  // namespace zwil::testing
