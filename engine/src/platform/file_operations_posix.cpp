#include "platform/file_operations.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_descriptor.h"

namespace zwil::platform {
namespace {

// Largest amount handed to one copy_file_range call; the kernel copies less at a time anyway.
constexpr std::size_t kCopyChunk = std::size_t{1} << 30;
// Buffer of the read/write copy.
constexpr std::size_t kBufferSize = std::size_t{128} * 1024;

enum class Links { Follow, Refuse };

// Opens `path` for reading when it is a regular file; `status` then describes the open file.
// The type is checked before opening, so that no device or FIFO is ever opened, and again on the
// open descriptor in case the name was replaced in between. O_NONBLOCK keeps even that race from
// blocking on a FIFO.
bool OpenRegularFile(const char* path, Links links, FileDescriptor& file, struct stat& status) {
  struct stat named;
  const int statResult = links == Links::Follow ? ::stat(path, &named) : ::lstat(path, &named);
  if (statResult != 0 || !S_ISREG(named.st_mode)) return false;
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  file.Reset(::open(path, flags));
  return file.IsOpen() && ::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode);
}

bool WriteAll(int fd, const char* data, std::size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    data += written;
    size -= static_cast<std::size_t>(written);
  }
  return true;
}

// Copies from the current offset of `source` to its end with plain reads and writes.
bool CopyByReading(int source, int target) {
  std::vector<char> buffer(kBufferSize);
  for (;;) {
    const ssize_t got = ::read(source, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return false;
    if (got == 0) return true;
    if (!WriteAll(target, buffer.data(), static_cast<std::size_t>(got))) return false;
  }
}

// Copies all data of `source` into `target`, in the kernel where the file systems allow it.
bool CopyContents(int source, int target) {
  for (;;) {
    const ssize_t copied = ::copy_file_range(source, nullptr, target, nullptr, kCopyChunk, 0);
    if (copied > 0) continue;
    if (copied < 0 && errno == EINTR) continue;
    if (copied < 0 && errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
      return false;  // a real failure such as a full disk or a read error
    }
    // The end of the file, or a pair of files the kernel cannot copy between. The plain copy
    // continues from the current offsets; at the end it reads nothing. It also catches files
    // whose size the file system reports as 0 although they hold data.
    return CopyByReading(source, target);
  }
}

struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
};

// Removes `path` only while it still names the file `identity`, so that a file someone else put
// there in the meantime is never touched.
void RemoveOwnFile(const char* path, const FileIdentity& identity) {
  struct stat status;
  if (::lstat(path, &status) == 0 && status.st_dev == identity.Device &&
      status.st_ino == identity.Inode) {
    ::unlink(path);
  }
}

// Creates `to` (never replacing a file) and copies the open regular file `source` into it with its
// permission bits and times, optionally synced to disk. On failure nothing of `to` is left; on
// success `created` identifies the new file.
bool CopyToNewFile(int source, const struct stat& status, const char* to, bool syncToDisk,
                   FileIdentity& created) {
  FileDescriptor target(
      ::open(to, O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, S_IRUSR | S_IWUSR));
  if (!target.IsOpen()) return false;
  struct stat targetStatus;
  if (::fstat(target.Get(), &targetStatus) != 0) {
    target.Close();
    ::unlink(to);  // created exclusively a moment ago, so it is ours
    return false;
  }
  created = {targetStatus.st_dev, targetStatus.st_ino};

  // Only the read, write and execute bits: set-user-ID and set-group-ID bits would carry the
  // source owner's rights over to a copy that belongs to the caller.
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  bool done = CopyContents(source, target.Get()) &&
              ::fchmod(target.Get(), status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) == 0 &&
              ::futimens(target.Get(), times) == 0 && (!syncToDisk || ::fsync(target.Get()) == 0);
  done = target.Close() && done;
  if (!done) RemoveOwnFile(to, created);
  return done;
}

// Syncs the directory holding `path`, so that a new entry there survives a crash. Best effort:
// some file systems cannot sync directories.
void SyncParentDirectory(const char* path) {
  const std::string_view full(path);
  const std::size_t slash = full.find_last_of('/');
  const std::string directory(slash == std::string_view::npos ? std::string_view(".")
                              : slash == 0                    ? full.substr(0, 1)
                                                              : full.substr(0, slash));
  FileDescriptor handle(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.IsOpen()) ::fsync(handle.Get());
}

bool Unchanged(const struct stat& before, const struct stat& after) {
  return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
         before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// A move that cannot rename: copy, sync, and remove the source only once the copy is complete
// and the source did not change meanwhile.
bool MoveByCopying(const char* from, const char* to) {
  FileDescriptor source;
  struct stat status;
  if (!OpenRegularFile(from, Links::Refuse, source, status)) return false;
  FileIdentity created;
  if (!CopyToNewFile(source.Get(), status, to, /*syncToDisk=*/true, created)) return false;
  SyncParentDirectory(to);
  struct stat after;
  if (::fstat(source.Get(), &after) == 0 && Unchanged(status, after) && ::unlink(from) == 0) {
    return true;
  }
  RemoveOwnFile(to, created);
  return false;
}

}  // namespace

bool RemoveFile(const char* path) {
  return ::unlink(path) == 0;
}

bool MoveFileWithoutReplacing(const char* from, const char* to) {
  struct stat status;
  if (::lstat(from, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  if (::renameat2(AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0) return true;
  int error = errno;
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
    // The file system cannot rename without replacing: give the file its new name as a second
    // link, which fails when the name is taken, then drop the old name.
    if (::link(from, to) == 0) {
      if (::unlink(from) == 0) return true;
      ::unlink(to);
      return false;
    }
    error = errno;
    // A file system without hard links falls through to the copy.
    if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) error = EXDEV;
  }
  return error == EXDEV && MoveByCopying(from, to);
}

bool CopyFileWithoutReplacing(const char* from, const char* to) {
  FileDescriptor source;
  struct stat status;
  if (!OpenRegularFile(from, Links::Follow, source, status)) return false;
  FileIdentity created;
  return CopyToNewFile(source.Get(), status, to, /*syncToDisk=*/false, created);
}

}  // namespace zwil::platform
