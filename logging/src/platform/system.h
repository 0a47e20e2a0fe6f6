// The log's view of the operating system: where state lives, directories, an append-only file,
// a lock shared between processes, the wall clock, the locale's character set and standard error.
// system_posix.cpp is the Linux twin.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace scrivo::platform {

// The user's directory for application state: $XDG_STATE_HOME when it is an absolute path, else
// <home>/.local/state, where home is $HOME or, when that is empty, the user database's entry.
// Empty when no home directory is known.
std::string StateHomeDirectory();

// Makes the directory `path` and its missing parents, each new one with mode 0700. True when
// `path` is a directory afterwards.
bool MakeDirectories(const std::string& path);

// Renames `from` to `to`, replacing `to`. False when the system refuses. A symbolic link at
// either name is itself moved or replaced, never followed.
bool RenameFile(const std::string& from, const std::string& to);

// A regular file opened for appending only. Every Append is handed to the kernel before it
// returns, so it survives the end of the process.
class AppendFile {
 public:
  AppendFile() = default;
  ~AppendFile();
  AppendFile(const AppendFile&) = delete;
  AppendFile& operator=(const AppendFile&) = delete;

  // Opens (creating with mode 0600) the file at `path`. False when it cannot be opened, is not
  // a regular file, or `path` names a symbolic link (which is never followed).
  bool Open(const std::string& path);
  bool IsOpen() const { return fd_ >= 0; }
  // Whether `path` still names the file this one has open (same device and inode). False when
  // closed, or when the file was renamed or removed and `path` now names another file, a
  // symbolic link (wherever it points) or nothing.
  bool IsAt(const std::string& path) const;
  // Current size of the file; nothing when it cannot be read.
  std::optional<std::uint64_t> Size() const;
  // Appends all of `bytes` with one write (the rest again only after a short write). When they
  // cannot all be written, what did go in is cut off again, so that the file ends where it did
  // before; meant to be called under the writers' lock, so that no other line comes in between
  // (one that does, from a writer without the lock, is kept, and the fragment with it).
  bool Append(std::string_view bytes);
  // Makes the data written so far durable on disk.
  bool Sync();
  void Close();

 private:
  int fd_ = -1;
};

// An exclusive advisory lock (flock) on a file, excluding every other holder of a lock on the
// same file: other processes, and other FileLocks in this process, since each Acquire opens the
// file anew. Released by Release or when destroyed.
class FileLock {
 public:
  FileLock() = default;
  ~FileLock();
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;

  // Opens (creating with mode 0600) the regular file at `path` and takes the lock, waiting at
  // most about `patience` while another holder keeps it. False when the file cannot be opened
  // (a symbolic link at `path` is not followed) or the lock taken in that time.
  bool Acquire(const std::string& path, std::chrono::milliseconds patience);
  void Release();

 private:
  int fd_ = -1;
};

// Local wall clock time.
struct LocalTime {
  int Year = 0;
  int Month = 0;  // 1 to 12
  int Day = 0;
  int Hour = 0;
  int Minute = 0;
  int Second = 0;
  int Millisecond = 0;
};

// The local time now; false when the clock or the time zone cannot be read.
bool LocalTimeNow(LocalTime& time);

// Whether the process locale's character set (LC_CTYPE) is Shift_JIS or its Windows form CP932.
bool LocaleIsShiftJis();

// Writes all of `bytes` to standard error. A closed pipe there neither raises SIGPIPE nor fails
// the caller.
void WriteToStandardError(std::string_view bytes);

// The value of the environment variable `name`; nothing when it is not set.
std::optional<std::string> EnvironmentValue(const char* name);

}  // namespace scrivo::platform
