#include <fcntl.h>
#include <langinfo.h>
#include <pwd.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "platform/system.h"

namespace scrivo::platform {
namespace {

bool IsDirectory(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Writes all of `bytes` to `fd`: one write, then the remainder after a short one. Returns 0, or
// the errno of the write that failed; `written` (when given) tells how many bytes went in.
int WriteAll(int fd, std::string_view bytes, std::size_t* written = nullptr) {
  if (written != nullptr) *written = 0;
  while (!bytes.empty()) {
    const ssize_t count = ::write(fd, bytes.data(), bytes.size());
    if (count < 0) {
      if (errno == EINTR) continue;
      return errno;
    }
    if (count == 0) return EIO;
    bytes.remove_prefix(static_cast<std::size_t>(count));
    if (written != nullptr) *written += static_cast<std::size_t>(count);
  }
  return 0;
}

// Opens the regular file at `path` with `flags` (plus O_CREAT, mode 0600), never as standard
// input, output or error. -1 when it cannot be opened or is not a regular file.
//
// A symbolic link as the last component is refused, not followed: a link planted in the log's
// directory must not make the log write, or create, a file somewhere else. The directories on
// the way may be links.
int OpenRegularFile(const std::string& path, int flags) {
  // O_NONBLOCK keeps a FIFO in the file's place from blocking the open; it is refused below.
  int fd =
      ::open(path.c_str(), flags | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  const int fileFlags = ::fcntl(fd, F_GETFL);
  if (fileFlags != -1) ::fcntl(fd, F_SETFL, fileFlags & ~O_NONBLOCK);
  // When standard input, output or error were closed, the file may have taken their number;
  // move it away so that writes meant for standard error never land in it.
  if (fd <= STDERR_FILENO) {
    const int moved = ::fcntl(fd, F_DUPFD_CLOEXEC, STDERR_FILENO + 1);
    ::close(fd);
    fd = moved;
  }
  return fd;
}

std::string HomeFromUserDatabase() {
  long suggested = ::sysconf(_SC_GETPW_R_SIZE_MAX);
  std::vector<char> buffer(suggested > 0 ? static_cast<std::size_t>(suggested) : 16384);
  for (int attempt = 0; attempt < 8; ++attempt) {
    struct passwd entry;
    struct passwd* found = nullptr;
    const int error = ::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found);
    if (error == ERANGE) {
      buffer.resize(buffer.size() * 2);
      continue;
    }
    if (error != 0 || found == nullptr || found->pw_dir == nullptr) return {};
    return found->pw_dir;
  }
  return {};
}

}  // namespace

std::string StateHomeDirectory() {
  const char* stateHome = std::getenv("XDG_STATE_HOME");
  if (stateHome != nullptr && stateHome[0] == '/') return stateHome;
  const char* homeVariable = std::getenv("HOME");
  std::string home = (homeVariable != nullptr) ? homeVariable : "";
  if (home.empty()) home = HomeFromUserDatabase();
  if (home.empty()) return {};
  if (home.back() != '/') home += '/';
  return home + ".local/state";
}

bool MakeDirectories(const std::string& path) {
  if (path.empty()) return false;
  if (IsDirectory(path)) return true;
  for (std::size_t end = 1; end <= path.size(); ++end) {
    if (end < path.size() && path[end] != '/') continue;
    if (path[end - 1] == '/') continue;
    const std::string prefix = path.substr(0, end);
    if (::mkdir(prefix.c_str(), 0700) != 0 && errno != EEXIST && !IsDirectory(prefix)) {
      return false;
    }
  }
  return IsDirectory(path);
}

bool RenameFile(const std::string& from, const std::string& to) {
  return ::rename(from.c_str(), to.c_str()) == 0;
}

AppendFile::~AppendFile() {
  Close();
}

bool AppendFile::Open(const std::string& path) {
  Close();
  fd_ = OpenRegularFile(path, O_WRONLY | O_APPEND);
  return fd_ >= 0;
}

bool AppendFile::IsAt(const std::string& path) const {
  struct stat open;
  struct stat named;
  // lstat: a link put in the file's place is another file, even when it points to this one.
  return fd_ >= 0 && ::fstat(fd_, &open) == 0 && ::lstat(path.c_str(), &named) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

std::optional<std::uint64_t> AppendFile::Size() const {
  struct stat st;
  if (fd_ < 0 || ::fstat(fd_, &st) != 0) return std::nullopt;
  return static_cast<std::uint64_t>(st.st_size);
}

bool AppendFile::Append(std::string_view bytes) {
  if (fd_ < 0) return false;
  // Where the bytes will begin: the end of the file, which no other writer moves while the
  // caller holds the writers' lock.
  const off_t start = ::lseek(fd_, 0, SEEK_END);
  std::size_t written = 0;
  if (WriteAll(fd_, bytes, &written) == 0) return true;
  // Only part went in (the disk is full, say). Cut it off again, so that the next line does
  // not continue the fragment. A file that has grown beyond the fragment holds another
  // writer's line after it (one that wrote without the lock); that is kept.
  struct stat st;
  if (written > 0 && start >= 0 && ::fstat(fd_, &st) == 0 &&
      st.st_size == start + static_cast<off_t>(written)) {
    while (::ftruncate(fd_, start) != 0 && errno == EINTR) {
    }
  }
  return false;
}

bool AppendFile::Sync() {
  if (fd_ < 0) return false;
  int result;
  do {
    result = ::fdatasync(fd_);
  } while (result != 0 && errno == EINTR);
  return result == 0;
}

void AppendFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
}

FileLock::~FileLock() {
  Release();
}

bool FileLock::Acquire(const std::string& path, std::chrono::milliseconds patience) {
  Release();
  // Read-write, so that the lock can also be taken where flock is carried out as a write lock.
  const int fd = OpenRegularFile(path, O_RDWR);
  if (fd < 0) return false;
  // Holders keep the lock for a few system calls, so a short wait mostly finds it free; the
  // pause grows so that a long wait does not spin.
  const auto deadline = std::chrono::steady_clock::now() + patience;
  std::chrono::microseconds pause{50};
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      fd_ = fd;
      return true;
    }
    if (errno != EWOULDBLOCK && errno != EINTR) break;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) break;
    std::this_thread::sleep_for(
        std::min<std::chrono::steady_clock::duration>(pause, deadline - now));
    pause = std::min(pause * 2, std::chrono::microseconds{10000});
  }
  ::close(fd);
  return false;
}

void FileLock::Release() {
  if (fd_ < 0) return;
  // Unlocked explicitly: a process forked meanwhile shares the descriptor, and closing only this
  // copy would leave the lock held.
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
  fd_ = -1;
}

bool LocalTimeNow(LocalTime& time) {
  struct timespec now;
  if (::clock_gettime(CLOCK_REALTIME, &now) != 0) return false;
  ::tzset();
  struct tm local;
  if (::localtime_r(&now.tv_sec, &local) == nullptr) return false;
  time.Year = local.tm_year + 1900;
  time.Month = local.tm_mon + 1;
  time.Day = local.tm_mday;
  time.Hour = local.tm_hour;
  time.Minute = local.tm_min;
  time.Second = local.tm_sec;
  time.Millisecond = static_cast<int>(now.tv_nsec / 1000000);
  return true;
}

bool LocaleIsShiftJis() {
  const char* codeset = ::nl_langinfo(CODESET);
  if (codeset == nullptr) return false;
  std::string name;
  for (const char* c = codeset; *c != '\0'; ++c) {
    const char upper = (*c >= 'a' && *c <= 'z') ? static_cast<char>(*c - 'a' + 'A') : *c;
    if (upper != '-' && upper != '_') name += upper;
  }
  constexpr std::array<std::string_view, 6> kNames = {"SHIFTJIS",   "SJIS",  "CP932",
                                                      "WINDOWS31J", "MS932", "MSKANJI"};
  for (const std::string_view known : kNames) {
    if (name == known) return true;
  }
  return false;
}

void WriteToStandardError(std::string_view bytes) {
  // Block SIGPIPE while writing, and take back the one a closed pipe raised, so that a reader
  // that went away cannot end the process.
  sigset_t pipeSignal;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  sigset_t previousMask;
  const bool blocked = ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &previousMask) == 0;
  sigset_t pending;
  sigemptyset(&pending);
  const bool alreadyPending = ::sigpending(&pending) == 0 && sigismember(&pending, SIGPIPE) == 1;

  const int error = WriteAll(STDERR_FILENO, bytes);

  if (!blocked) return;
  if (error == EPIPE && !alreadyPending) {
    const struct timespec noWait = {0, 0};
    while (::sigtimedwait(&pipeSignal, nullptr, &noWait) < 0 && errno == EINTR) {
    }
  }
  ::pthread_sigmask(SIG_SETMASK, &previousMask, nullptr);
}

std::optional<std::string> EnvironmentValue(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace scrivo::platform
