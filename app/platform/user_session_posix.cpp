/*
 * Directories come from the environment first, each with a fallback, and the instance lock is a
 * flock on a file whose path InstanceLockFile builds. Acquire keeps the locked descriptor in fd_,
 * and the lock lives as long as that descriptor stays open.
 */
#include "platform/user_session.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

namespace zwil::platform {
namespace {

// An environment variable that holds an absolute path, else an empty path.
std::filesystem::path AbsoluteFromEnvironment(const char* variable) {
  const char* value = std::getenv(variable);
  // A relative value counts as unset, since its meaning would change with the current directory.
  if (value == nullptr || value[0] != '/') return {};
  return value;
}

bool IsSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value != nullptr && value[0] != '\0';
}

}  // namespace

bool HasDisplay() {
  return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

std::filesystem::path HomeDirectory() {
  if (auto home = AbsoluteFromEnvironment("HOME"); !home.empty()) return home;
  long size = sysconf(_SC_GETPW_R_SIZE_MAX);
  // sysconf gives -1 when there is no fixed limit; 16384 bytes are used then.
  std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
  passwd entry{};
  passwd* found = nullptr;
  // A user without an entry gives 0 with `found` null, so both are tested. pw_dir points into
  // `buffer`; the returned path copies it in time.
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found != nullptr &&
      found->pw_dir != nullptr && found->pw_dir[0] == '/') {
    return found->pw_dir;
  }
  return "/";
}

std::filesystem::path ConfigHomeDirectory() {
  if (auto config = AbsoluteFromEnvironment("XDG_CONFIG_HOME"); !config.empty()) return config;
  return HomeDirectory() / ".config";
}

std::filesystem::path InstanceLockFile(const std::filesystem::path::string_type& name) {
  if (auto runtime = AbsoluteFromEnvironment("XDG_RUNTIME_DIR"); !runtime.empty()) {
    return runtime / (name + ".lock");
  }
  std::filesystem::path temporary = AbsoluteFromEnvironment("TMPDIR");
  if (temporary.empty()) temporary = "/tmp";
  return temporary / (name + "-" + std::to_string(getuid()) + ".lock");
}

InstanceLock::~InstanceLock() {
  if (fd_ >= 0) close(fd_);
}

InstanceLock::Outcome InstanceLock::Acquire(const std::filesystem::path& file) {
  // flock ties a lock to one open file, so opening it again here would report this object's own
  // lock as HeldElsewhere.
  if (fd_ >= 0) return Outcome::Acquired;
  // O_NOFOLLOW: in a shared temporary directory the name must not lead somewhere else.
  const int fd = open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Outcome::Failed;
  int result;
  do {
    result = flock(fd, LOCK_EX | LOCK_NB);
  } while (result != 0 && errno == EINTR);
  if (result == 0) {
    fd_ = fd;
    return Outcome::Acquired;
  }
  // Read before close, which may overwrite errno.
  const bool held = errno == EWOULDBLOCK;
  close(fd);
  return held ? Outcome::HeldElsewhere : Outcome::Failed;
}

}  // namespace zwil::platform
