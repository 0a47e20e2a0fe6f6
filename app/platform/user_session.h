// What the window needs from the operating system outside Qt: the user's directories and the
// lock that keeps one instance per user session. user_session_posix.cpp is the Linux twin.
#pragma once

#include <filesystem>

namespace zwil::platform {

// Whether a window can be shown: a display is named ($DISPLAY or $WAYLAND_DISPLAY), or Qt is
// told which platform to use ($QT_QPA_PLATFORM, e.g. "offscreen").
bool HasDisplay();

// The user's home directory: $HOME, else the password database's entry, else "/".
std::filesystem::path HomeDirectory();

// The base directory of per-user settings: $XDG_CONFIG_HOME when it is an absolute path,
// else the home directory's ".config".
std::filesystem::path ConfigHomeDirectory();

// The lock file of the single-instance lock called `name`: in $XDG_RUNTIME_DIR when it is an
// absolute path, else in the temporary directory with the user id in the file name.
std::filesystem::path InstanceLockFile(const std::filesystem::path::string_type& name);

// An exclusive lock on a file, held until the object is destroyed (in practice: until the
// process ends; the kernel releases it when the process is killed).
class InstanceLock {
 public:
  enum class Outcome {
    Acquired,       // this process holds the lock now
    HeldElsewhere,  // another process holds it
    Failed,         // the lock file could not be opened or locked for another reason
  };

  InstanceLock() = default;
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // Opens (creating if needed) `file` and tries to lock it without waiting. A lock already held
  // by this object is kept and reported as Acquired.
  Outcome Acquire(const std::filesystem::path& file);

 private:
  int fd_ = -1;
};

}  // namespace zwil::platform
