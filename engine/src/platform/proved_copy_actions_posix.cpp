#include "platform/proved_copy_actions.h"

#include <fcntl.h>
#include <linux/fs.h>  // FIDEDUPERANGE
#include <stdio.h>     // renameat2
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <random>
#include <string>
#include <utility>

#include "platform/anchored_path.h"
#include "platform/file_descriptor.h"

namespace zwil::platform {
namespace {

thread_local std::function<void()> tBeforeAction;
thread_local bool tLinkSwapAllowed = true;

void BeforeAction() {
  if (tBeforeAction) tBeforeAction();
}

constexpr ActionOutcome Outcome(ActionResult result) {
  return {result, 0};
}

constexpr ActionOutcome kDone = Outcome(ActionResult::Done);
constexpr ActionOutcome kChanged = Outcome(ActionResult::Changed);

ActionOutcome SystemError(int error) {
  return {ActionResult::SystemError, error};
}

bool Succeeded(const ActionOutcome& outcome) {
  return outcome.Result == ActionResult::Done;
}

// The outcome of a name that could not be looked at or opened: one that is gone, or whose
// directory is, no longer names the file; anything else is the system's refusal.
ActionOutcome LookupFailure(int error) {
  return error == ENOENT || error == ENOTDIR ? kChanged : SystemError(error);
}

// The directory holding a path's last part, open, and that last part. Every later step looks
// at and changes the name through this descriptor, so all of them act in one directory even
// when a directory on the way to it is renamed meanwhile, and a path of any length works.
class NameInDirectory {
 public:
  explicit NameInDirectory(const char* path) {
    const char* slash = std::strrchr(path, '/');
    name_ = slash == nullptr ? path : slash + 1;
    if (*name_ == '\0') {
      error_ = ENOENT;  // a path ending in '/' names a directory, if anything, never a file
      return;
    }
    // The parent without the separators before the name ("/" for a name in the root).
    const char* end = slash;
    while (end != nullptr && end > path && end[-1] == '/') --end;
    const std::string parent = slash == nullptr ? std::string(".")
                               : end == path    ? std::string("/")
                                                : std::string(path, end);
    const AnchoredPath anchor(parent.c_str());
    if (anchor.Error() != 0) {
      error_ = anchor.Error();
      return;
    }
    directory_.Reset(::openat(anchor.Directory(), anchor.Rest(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!directory_.IsOpen()) error_ = errno;
  }

  int Directory() const { return directory_.Get(); }
  const char* Name() const { return name_; }
  // 0, or the errno of the directory that could not be opened.
  int Error() const { return error_; }

 private:
  FileDescriptor directory_;
  const char* name_ = nullptr;
  int error_ = 0;
};

// What a file is now, in the terms of ProvedFile.
struct FileState {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  FileTime LastWriteTime = 0;
  FileTime ChangeTime = 0;
};

// Reads the state of `name` in `directory` without following a last symbolic link, or of the
// open file `directory` itself when `name` is empty. 0, or the errno of the failure.
int ReadState(int directory, const char* name, FileState& state) {
  const int flags = AT_SYMLINK_NOFOLLOW | (*name == '\0' ? AT_EMPTY_PATH : 0);
  struct statx st;
  if (::statx(directory, name, flags, STATX_BASIC_STATS, &st) != 0) return errno;
  state.Device = makedev(st.stx_dev_major, st.stx_dev_minor);
  state.Inode = st.stx_ino;
  state.Size = static_cast<std::int64_t>(st.stx_size);
  state.LastWriteTime = ToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
  state.ChangeTime = ToFileTime(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec);
  return 0;
}

bool OneFile(const FileState& a, const FileState& b) {
  return a.Device == b.Device && a.Inode == b.Inode;
}

// Whether the status change time is compared. A link made to a file, or a rename of it, moves
// that time by this code's own hand; the file is then recognised by the rest.
enum class StatusTime { Compared, Ignored };

bool Matches(const FileState& state, const ProvedFile& proved, StatusTime statusTime) {
  return state.Device == proved.Device && state.Inode == proved.Inode &&
         state.Size == proved.Size && state.LastWriteTime == proved.LastWriteTime &&
         (statusTime == StatusTime::Ignored || state.ChangeTime == proved.ChangeTime);
}

// Done when `entry` names the proved file; Changed or SystemError otherwise.
ActionOutcome Check(const NameInDirectory& entry, const ProvedFile& proved,
                    StatusTime statusTime = StatusTime::Compared) {
  if (entry.Error() != 0) return LookupFailure(entry.Error());
  FileState state;
  if (const int error = ReadState(entry.Directory(), entry.Name(), state); error != 0) {
    return LookupFailure(error);
  }
  return Matches(state, proved, statusTime) ? kDone : kChanged;
}

// The kept file and its copy an action is asked to act on.
struct ProvedPair {
  ProvedPair(const char* kept, const ProvedFile& keptFile, const char* copy,
             const ProvedFile& copyFile)
      : Kept(kept), KeptFile(keptFile), Copy(copy), CopyFile(copyFile) {}

  const NameInDirectory Kept;
  const ProvedFile& KeptFile;
  const NameInDirectory Copy;
  const ProvedFile& CopyFile;
};

// Whether an action needs both files on one file system (to link them or share blocks).
enum class FileSystems { Any, One };

// Done when both names still name their proved files and those are two files (on one file
// system where asked); SameFile when the two names name one file now, whatever was proved.
ActionOutcome CheckPair(const ProvedPair& pair, FileSystems fileSystems = FileSystems::Any) {
  FileState states[2];
  const NameInDirectory* entries[2] = {&pair.Kept, &pair.Copy};
  for (int i = 0; i < 2; ++i) {
    if (entries[i]->Error() != 0) return LookupFailure(entries[i]->Error());
    const int error = ReadState(entries[i]->Directory(), entries[i]->Name(), states[i]);
    if (error != 0) return LookupFailure(error);
  }
  if (OneFile(states[0], states[1])) return Outcome(ActionResult::SameFile);
  if (!Matches(states[0], pair.KeptFile, StatusTime::Compared) ||
      !Matches(states[1], pair.CopyFile, StatusTime::Compared)) {
    return kChanged;
  }
  if (fileSystems == FileSystems::One && states[0].Device != states[1].Device) {
    return Outcome(ActionResult::CrossDevice);
  }
  return kDone;
}

// A name for a file in the copy's directory that no one else uses: hidden, short enough for
// any copy's name, and drawn at random so that two callers do not pick the same one.
std::string TemporaryName() {
  thread_local std::mt19937_64 generator{std::random_device{}()};
  char name[32];
  std::snprintf(name, sizeof name, ".zwil-%016llx", static_cast<unsigned long long>(generator()));
  return name;
}

// Makes a second link to the kept file under a new temporary name in `directory` and checks
// that it is the proved file (the kept name may have been replaced since it was checked). On
// Done, `name` holds the new name, which the caller must remove again unless it takes the
// copy's place; on any other outcome no new name is left.
ActionOutcome LinkUnderTemporaryName(const NameInDirectory& kept, const ProvedFile& keptFile,
                                     int directory, std::string& name) {
  constexpr int kTries = 16;
  for (int tries = 0;; ++tries) {
    name = TemporaryName();
    if (::linkat(kept.Directory(), kept.Name(), directory, name.c_str(), 0) == 0) break;
    const int error = errno;
    if (error == EEXIST && tries + 1 < kTries) continue;
    if (error == EMLINK || error == EPERM) return Outcome(ActionResult::Unsupported);
    if (error == EXDEV) return Outcome(ActionResult::CrossDevice);
    return LookupFailure(error);
  }
  FileState state;
  const int error = ReadState(directory, name.c_str(), state);
  if (error == 0 && Matches(state, keptFile, StatusTime::Ignored)) return kDone;
  ::unlinkat(directory, name.c_str(), 0);
  return error == 0 ? kChanged : SystemError(error);
}

// Puts the link under the temporary name `link` in the copy's place in one step, which leaves
// the old copy under the temporary name, and removes that while it is the proved copy; else the
// two are swapped back and the link removed. Nothing, with nothing done, where the file system
// cannot swap two names.
std::optional<ActionOutcome> SwapLinkWithCopy(const NameInDirectory& copy,
                                              const ProvedFile& copyFile, const char* link) {
  const int directory = copy.Directory();
  if (!tLinkSwapAllowed) return std::nullopt;
  if (::renameat2(directory, link, directory, copy.Name(), RENAME_EXCHANGE) != 0) {
    const int error = errno;
    if (error == EINVAL || error == ENOSYS || error == EOPNOTSUPP) return std::nullopt;
    ::unlinkat(directory, link, 0);
    return LookupFailure(error);
  }
  FileState state;
  int error = ReadState(directory, link, state);
  if (error == 0 && Matches(state, copyFile, StatusTime::Ignored)) {
    if (::unlinkat(directory, link, 0) == 0) return kDone;
    error = errno;
  }
  // Another file had taken the copy's name, or the old copy cannot be removed. Should even the
  // swap back fail, neither name is removed: the temporary one may hold another program's file.
  if (::renameat2(directory, link, directory, copy.Name(), RENAME_EXCHANGE) != 0) {
    return SystemError(errno);
  }
  ::unlinkat(directory, link, 0);
  return error == 0 ? kChanged : SystemError(error);
}

// Opens the proved file `entry` names, without following a last symbolic link, and checks on
// the open file that it is the proved one. The name is looked at first, so that a device or a
// FIFO put there is never opened.
ActionOutcome OpenProved(const NameInDirectory& entry, const ProvedFile& proved, int access,
                         FileDescriptor& file) {
  if (const ActionOutcome checked = Check(entry, proved); !Succeeded(checked)) return checked;
  file.Reset(::openat(entry.Directory(), entry.Name(),
                      access | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!file.IsOpen()) {
    const int error = errno;
    return error == ELOOP ? kChanged : LookupFailure(error);
  }
  FileState state;
  if (const int error = ReadState(file.Get(), "", state); error != 0) return SystemError(error);
  return Matches(state, proved, StatusTime::Compared) ? kDone : kChanged;
}

// The outcome of a failed compare-and-share with this errno.
ActionOutcome SharingFailure(int error) {
  if (error == EOPNOTSUPP || error == EINVAL || error == ENOTTY) {
    return Outcome(ActionResult::Unsupported);
  }
  if (error == EXDEV) return Outcome(ActionResult::CrossDevice);
  return SystemError(error);
}

// The longest range handed to one compare-and-share: file systems limit one call's length
// (some to 16 MiB) and compare the whole range while holding both files.
constexpr std::uint64_t kShareChunk = std::uint64_t{16} << 20;

// Shares the blocks of `source` with `target` over their first `size` bytes, a chunk at a time.
ActionOutcome ShareRanges(int source, int target, std::uint64_t size) {
  alignas(file_dedupe_range) unsigned char
      buffer[sizeof(file_dedupe_range) + sizeof(file_dedupe_range_info)];
  for (std::uint64_t offset = 0; offset < size;) {
    std::memset(buffer, 0, sizeof buffer);
    auto* range = new (buffer) file_dedupe_range{};
    range->src_offset = offset;
    range->src_length = std::min(kShareChunk, size - offset);
    range->dest_count = 1;
    file_dedupe_range_info& info = range->info[0];
    info.dest_fd = target;
    info.dest_offset = offset;
    if (::ioctl(source, FIDEDUPERANGE, range) != 0) {
      if (errno == EINTR) continue;
      return SharingFailure(errno);
    }
    if (info.status == FILE_DEDUPE_RANGE_DIFFERS) return Outcome(ActionResult::Differs);
    if (info.status < 0) return SharingFailure(-info.status);
    // Nothing shared of a range found equal: what is left cannot be shared (a tail shorter
    // than a block), and asking again would ask the same.
    if (info.bytes_deduped == 0) break;
    offset += info.bytes_deduped;
  }
  return kDone;
}

}  // namespace

ActionOutcome CheckProvedFile(const char* path, const ProvedFile& expected) {
  return Check(NameInDirectory(path), expected);
}

ActionOutcome DeleteCopy(const char* kept, const ProvedFile& keptFile, const char* copy,
                         const ProvedFile& copyFile) {
  const ProvedPair pair(kept, keptFile, copy, copyFile);
  ActionOutcome outcome = CheckPair(pair);
  if (!Succeeded(outcome)) return outcome;
  BeforeAction();
  // The system offers no removal conditional on the file: both names are looked at once more
  // right before the copy's is removed, as close to it as the two can come.
  outcome = CheckPair(pair);
  if (!Succeeded(outcome)) return outcome;
  if (::unlinkat(pair.Copy.Directory(), pair.Copy.Name(), 0) != 0) return LookupFailure(errno);
  return kDone;
}

ActionOutcome LinkCopy(const char* kept, const ProvedFile& keptFile, const char* copy,
                       const ProvedFile& copyFile) {
  const ProvedPair pair(kept, keptFile, copy, copyFile);
  if (const ActionOutcome checked = CheckPair(pair, FileSystems::One); !Succeeded(checked)) {
    return checked;
  }
  BeforeAction();
  const int directory = pair.Copy.Directory();
  std::string link;
  if (const ActionOutcome linked = LinkUnderTemporaryName(pair.Kept, keptFile, directory, link);
      !Succeeded(linked)) {
    return linked;
  }
  ActionOutcome outcome;
  if (const auto swapped = SwapLinkWithCopy(pair.Copy, copyFile, link.c_str())) {
    outcome = *swapped;
  } else {
    // Where two names cannot be swapped, the copy is looked at once more and the link renamed
    // over it, which replaces it in one step all the same.
    outcome = Check(pair.Copy, copyFile);
    if (Succeeded(outcome) &&
        ::renameat(directory, link.c_str(), directory, pair.Copy.Name()) != 0) {
      outcome = LookupFailure(errno);
    }
    if (!Succeeded(outcome)) ::unlinkat(directory, link.c_str(), 0);
  }
  // The new name moved the kept file's status change time. It is read through the copy's name,
  // which now names the kept file, so that the set's next copy can be linked to it.
  FileState state;
  if (Succeeded(outcome) && ReadState(directory, pair.Copy.Name(), state) == 0 &&
      Matches(state, keptFile, StatusTime::Ignored)) {
    outcome.KeptChangeTime = state.ChangeTime;
  }
  return outcome;
}

ActionOutcome ShareBlocks(const char* kept, const ProvedFile& keptFile, const char* copy,
                          const ProvedFile& copyFile) {
  const ProvedPair pair(kept, keptFile, copy, copyFile);
  if (const ActionOutcome checked = CheckPair(pair, FileSystems::One); !Succeeded(checked)) {
    return checked;
  }
  if (keptFile.Size != copyFile.Size) return Outcome(ActionResult::Differs);
  BeforeAction();
  FileDescriptor source;
  if (const ActionOutcome opened = OpenProved(pair.Kept, keptFile, O_RDONLY, source);
      !Succeeded(opened)) {
    return opened;
  }
  // The copy is never written: the kernel only points its blocks elsewhere. It wants the copy
  // open for writing, or, for the file's owner, read-only where writing is not allowed.
  FileDescriptor target;
  ActionOutcome opened = OpenProved(pair.Copy, copyFile, O_RDWR, target);
  if (opened.Result == ActionResult::SystemError &&
      (opened.Error == EACCES || opened.Error == EPERM || opened.Error == ETXTBSY)) {
    opened = OpenProved(pair.Copy, copyFile, O_RDONLY, target);
  }
  if (!Succeeded(opened)) return opened;
  return ShareRanges(source.Get(), target.Get(), static_cast<std::uint64_t>(keptFile.Size));
}

void SetBeforeActionForTesting(std::function<void()> call) {
  tBeforeAction = std::move(call);
}

void SetLinkSwapForTesting(bool allowed) {
  tLinkSwapAllowed = allowed;
}

}  // namespace zwil::platform
