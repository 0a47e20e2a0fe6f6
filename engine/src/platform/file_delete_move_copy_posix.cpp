#include "platform/file_delete_move_copy.h"

#include <fcntl.h>
#include <stdio.h>  // renameat2
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_descriptor.h"

namespace zwil::platform {
namespace {

// Largest amount handed to one copy_file_range call; the kernel copies less at a time anyway.
constexpr std::size_t kCopyChunk = std::size_t{1} << 30;
// Buffer of the read/write copy.
constexpr std::size_t kBufferSize = std::size_t{128} * 1024;

enum class Links { Follow, Refuse };

thread_local MoveMethod tFirstMoveMethod = MoveMethod::Rename;
thread_local std::function<void()> tBeforeSourceRemoval;

void BeforeSourceRemoval() {
  if (tBeforeSourceRemoval) tBeforeSourceRemoval();
}

// A name in an open directory. A move looks up, creates and removes its names through the
// directory's descriptor, so every step acts in the same directory even when a directory on the
// way to it is renamed meanwhile.
struct NameInDirectory {
  FileDescriptor Directory;    // opened with O_PATH: searching it needs no read permission
  const char* Name = nullptr;  // the last part of the path it was opened from
};

// Opens the directory holding `path` and points `entry.Name` at the rest of `path`.
bool OpenParent(const char* path, NameInDirectory& entry) {
  const char* slash = std::strrchr(path, '/');
  const std::string directory = slash == nullptr ? std::string(".")
                                : slash == path  ? std::string("/")
                                                 : std::string(path, slash);
  entry.Name = slash == nullptr ? path : slash + 1;
  if (*entry.Name == '\0') return false;
  entry.Directory.Reset(::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
  return entry.Directory.IsOpen();
}

struct FileIdentity {
  dev_t Device = 0;
  ino_t Inode = 0;
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

FileIdentity IdentityOf(const struct stat& status) {
  return {status.st_dev, status.st_ino};
}

// Whether `entry` names the file `identity` (a link is not followed). False also when the name
// cannot be looked at.
bool Names(const NameInDirectory& entry, const FileIdentity& identity) {
  struct stat status;
  return ::fstatat(entry.Directory.Get(), entry.Name, &status, AT_SYMLINK_NOFOLLOW) == 0 &&
         IdentityOf(status) == identity;
}

enum class Removal {
  Removed,
  Failed,   // the name still names the file, but could not be removed
  NotThere  // the name is gone, names another file, or cannot be looked at
};

// Removes `entry` only while it names the file `identity`, so that a file another program put
// under the name meanwhile (an editor saving by renaming a new file over the old one) is never
// touched. The name is looked at right before it is removed, through the same directory
// descriptor; the system offers no removal conditional on the file, so that is as close as the
// two can come.
Removal RemoveIfStill(const NameInDirectory& entry, const FileIdentity& identity) {
  if (!Names(entry, identity)) return Removal::NotThere;
  return ::unlinkat(entry.Directory.Get(), entry.Name, 0) == 0 ? Removal::Removed : Removal::Failed;
}

// Opens `name` in `directory` (or AT_FDCWD) for reading when it is a regular file; `status`
// then describes the open file. The type is checked before opening, so that no device or FIFO
// is ever opened, and again on the open descriptor in case the name was replaced in between.
// O_NONBLOCK keeps even that race from blocking on a FIFO.
bool OpenRegularFile(int directory, const char* name, Links links, FileDescriptor& file,
                     struct stat& status) {
  struct stat named;
  const int statFlags = links == Links::Refuse ? AT_SYMLINK_NOFOLLOW : 0;
  if (::fstatat(directory, name, &named, statFlags) != 0 || !S_ISREG(named.st_mode)) return false;
  int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
  if (links == Links::Refuse) flags |= O_NOFOLLOW;
  file.Reset(::openat(directory, name, flags));
  return file.IsOpen() && ::fstat(file.Get(), &status) == 0 && S_ISREG(status.st_mode);
}

// Copies ranges of `source` to the same offsets of `target`: in the kernel where the file
// systems allow it, else through a buffer.
class RangeCopier {
 public:
  RangeCopier(int source, int target) : source_(source), target_(target) {}

  // Copies the bytes from `begin` up to `end`, or up to the source's end when that comes sooner;
  // `reached` tells where the copy ended.
  bool Copy(off_t begin, off_t end, off_t& reached) {
    off_t offset = begin;
    while (offset < end) {
      const std::size_t wanted = static_cast<std::size_t>(
          std::min<std::uintmax_t>(static_cast<std::uintmax_t>(end - offset), kCopyChunk));
      const ssize_t copied =
          inKernel_ ? CopyInKernel(offset, wanted) : CopyThroughBuffer(offset, wanted);
      if (copied < 0) return false;
      if (copied == 0 && !inKernel_) break;  // the source ended
      // copy_file_range giving 0 is either the end of the source or a file whose length the
      // file system reports as 0 although it holds data: the buffered copy tells them apart.
      if (copied == 0) inKernel_ = false;
      offset += copied;
    }
    reached = offset;
    return true;
  }

 private:
  ssize_t CopyInKernel(off_t offset, std::size_t wanted) {
    for (;;) {
      off_t in = offset;
      off_t out = offset;
      const ssize_t copied = ::copy_file_range(source_, &in, target_, &out, wanted, 0);
      if (copied >= 0) return copied;
      if (errno == EINTR) continue;
      if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) {
        return -1;  // a real failure such as a full disk or a read error
      }
      // A pair of files the kernel cannot copy between: the rest goes through a buffer.
      inKernel_ = false;
      return CopyThroughBuffer(offset, wanted);
    }
  }

  ssize_t CopyThroughBuffer(off_t offset, std::size_t wanted) {
    if (buffer_.empty()) buffer_.resize(kBufferSize);
    wanted = std::min(wanted, buffer_.size());
    ssize_t got;
    do {
      got = ::pread(source_, buffer_.data(), wanted, offset);
    } while (got < 0 && errno == EINTR);
    if (got <= 0) return got;
    // A short write is continued; one that writes nothing (a full disk) fails the copy.
    for (ssize_t done = 0; done < got;) {
      const ssize_t written = ::pwrite(target_, buffer_.data() + done,
                                       static_cast<std::size_t>(got - done), offset + done);
      if (written < 0 && errno == EINTR) continue;
      if (written <= 0) return -1;
      done += written;
    }
    return got;
  }

  int source_;
  int target_;
  bool inKernel_ = true;
  std::vector<char> buffer_;
};

// Copies all data of `source` (described by `status`) into the empty file `target` and gives
// the target the source's length. Only the data ranges are copied, found with SEEK_DATA and
// SEEK_HOLE; the holes between them, and one at the end, stay holes in the target, so that a
// sparse disk image does not fill the target's file system.
bool CopyContents(int source, const struct stat& status, int target) {
  constexpr off_t kToTheEnd = std::numeric_limits<off_t>::max();
  RangeCopier copier(source, target);
  off_t reached = 0;
  off_t position = 0;
  for (;;) {
    const off_t data = ::lseek(source, position, SEEK_DATA);
    if (data < 0 && position == 0 && (errno == EINVAL || (errno == ENXIO && status.st_size == 0))) {
      // A file system that cannot tell its holes (such as /proc), or a file of length 0, which
      // on some file systems holds data all the same: read the file to its end.
      return copier.Copy(0, kToTheEnd, reached);
    }
    if (data < 0 && errno == ENXIO) break;  // only a hole, if anything, from here to the end
    if (data < 0) return false;
    const off_t hole = ::lseek(source, data, SEEK_HOLE);
    if (hole < 0 && errno == ENXIO) break;  // the source was cut short meanwhile
    if (hole < 0) return false;
    if (!copier.Copy(data, hole, reached)) return false;
    // A source that ends sooner than it said (it shrank, or reports more than it holds): the
    // copy ends there too.
    if (reached < hole) return true;
    position = hole;
  }
  // The source's length now; at least as far as its data reached.
  struct stat now;
  if (::fstat(source, &now) != 0) return false;
  const off_t length = std::max(now.st_size, position);
  return length == position || ::ftruncate(target, length) == 0;
}

// Creates `to` (never replacing a file) and copies the open regular file `source` into it with its
// permission bits and times, optionally synced to disk. On failure nothing of `to` is left; on
// success `created` identifies the new file.
bool CopyToNewFile(int source, const struct stat& status, const NameInDirectory& to,
                   bool syncToDisk, FileIdentity& created) {
  FileDescriptor target(::openat(to.Directory.Get(), to.Name,
                                 O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC,
                                 S_IRUSR | S_IWUSR));
  if (!target.IsOpen()) return false;
  struct stat targetStatus;
  if (::fstat(target.Get(), &targetStatus) != 0) {
    target.Close();
    ::unlinkat(to.Directory.Get(), to.Name, 0);  // created exclusively a moment ago, so it is ours
    return false;
  }
  created = IdentityOf(targetStatus);

  // Only the read, write and execute bits: set-user-ID and set-group-ID bits would carry the
  // source owner's rights over to a copy that belongs to the caller.
  const struct timespec times[2] = {status.st_atim, status.st_mtim};
  bool done = CopyContents(source, status, target.Get()) &&
              ::fchmod(target.Get(), status.st_mode & (S_IRWXU | S_IRWXG | S_IRWXO)) == 0 &&
              ::futimens(target.Get(), times) == 0 && (!syncToDisk || ::fsync(target.Get()) == 0);
  done = target.Close() && done;
  if (!done) RemoveIfStill(to, created);
  return done;
}

// Syncs `directory`, so that a new entry there survives a crash. Best effort: some file systems
// cannot sync directories, and opening one to sync it needs read permission.
void SyncDirectory(const FileDescriptor& directory) {
  FileDescriptor handle(::openat(directory.Get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (handle.IsOpen()) ::fsync(handle.Get());
}

bool Unchanged(const struct stat& before, const struct stat& after) {
  return before.st_size == after.st_size && before.st_mtim.tv_sec == after.st_mtim.tv_sec &&
         before.st_mtim.tv_nsec == after.st_mtim.tv_nsec;
}

// The second half of a move by linking: `to` is now a second name of the file `checked`, which
// `from` named when it was looked at. Drops the old name while it still names that file. When
// another program put a file under the old name meanwhile, the moved file keeps its new name,
// the newcomer its old one, and the move fails: the source's name still names a file.
bool DropOldName(const NameInDirectory& from, const NameInDirectory& to,
                 const FileIdentity& checked) {
  BeforeSourceRemoval();
  struct stat linkedStatus;
  if (::fstatat(to.Directory.Get(), to.Name, &linkedStatus, AT_SYMLINK_NOFOLLOW) != 0) {
    return false;  // the new name is gone already
  }
  const FileIdentity linked = IdentityOf(linkedStatus);
  if (linked != checked) {
    // The old name was replaced between the look and the link, so the link is to a file that
    // was never checked: take it back while the file keeps its old name.
    if (Names(from, linked)) RemoveIfStill(to, linked);
    return false;
  }
  switch (RemoveIfStill(from, linked)) {
    case Removal::Removed:
      return true;
    case Removal::Failed:
      RemoveIfStill(to, linked);  // the file stays where it was, under its old name only
      return false;
    case Removal::NotThere:
      return false;  // the new name may be the only one the file has left: it stays
  }
  return false;
}

// A move that cannot rename: copy, sync, and remove the source only once the copy is complete,
// the source did not change meanwhile and its name still names it. When the name was removed or
// given to another file meanwhile, the copy is all that is left of the file that was moved: it
// stays, and the move fails.
bool MoveByCopying(const NameInDirectory& from, const NameInDirectory& to) {
  FileDescriptor source;
  struct stat status;
  if (!OpenRegularFile(from.Directory.Get(), from.Name, Links::Refuse, source, status)) {
    return false;
  }
  FileIdentity created;
  if (!CopyToNewFile(source.Get(), status, to, /*syncToDisk=*/true, created)) return false;
  SyncDirectory(to.Directory);

  BeforeSourceRemoval();
  const FileIdentity moved = IdentityOf(status);
  struct stat after;
  if (::fstat(source.Get(), &after) == 0 && Unchanged(status, after)) {
    const Removal removal = RemoveIfStill(from, moved);
    if (removal == Removal::Removed) return true;
    if (removal == Removal::NotThere) return false;
  } else if (!Names(from, moved)) {
    return false;  // changed, then removed or replaced: keep what was copied of it
  }
  RemoveIfStill(to, created);  // the source stays as it is
  return false;
}

}  // namespace

void SetFirstMoveMethodForTesting(MoveMethod method) {
  tFirstMoveMethod = method;
}

void SetBeforeSourceRemovalForTesting(std::function<void()> call) {
  tBeforeSourceRemoval = std::move(call);
}

bool RemoveFile(const char* path) {
  return ::unlink(path) == 0;
}

bool MoveFileWithoutReplacing(const char* from, const char* to) {
  NameInDirectory source;
  NameInDirectory target;
  if (!OpenParent(from, source) || !OpenParent(to, target)) return false;
  struct stat status;
  if (::fstatat(source.Directory.Get(), source.Name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(status.st_mode)) {
    return false;
  }
  int error = tFirstMoveMethod == MoveMethod::Link ? EINVAL : EXDEV;
  if (tFirstMoveMethod == MoveMethod::Rename) {
    if (::renameat2(source.Directory.Get(), source.Name, target.Directory.Get(), target.Name,
                    RENAME_NOREPLACE) == 0) {
      return true;
    }
    error = errno;
  }
  if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) {
    // The file system cannot rename without replacing: give the file its new name as a second
    // link, which fails when the name is taken, then drop the old name.
    if (::linkat(source.Directory.Get(), source.Name, target.Directory.Get(), target.Name, 0) ==
        0) {
      return DropOldName(source, target, IdentityOf(status));
    }
    error = errno;
    // A file system without hard links falls through to the copy.
    if (error == EPERM || error == EOPNOTSUPP || error == EMLINK) error = EXDEV;
  }
  return error == EXDEV && MoveByCopying(source, target);
}

bool CopyFileWithoutReplacing(const char* from, const char* to) {
  FileDescriptor source;
  struct stat status;
  if (!OpenRegularFile(AT_FDCWD, from, Links::Follow, source, status)) return false;
  NameInDirectory target;
  if (!OpenParent(to, target)) return false;
  FileIdentity created;
  return CopyToNewFile(source.Get(), status, target, /*syncToDisk=*/false, created);
}

}  // namespace zwil::platform
