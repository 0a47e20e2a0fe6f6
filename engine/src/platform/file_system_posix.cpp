#include "platform/file_system.h"

#include "platform/anchored_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <memory>
#include <utility>
#include <vector>

namespace zwil::platform {
namespace {

// Seconds between 1601-01-01 and 1970-01-01.
constexpr std::int64_t kEpochDifference = 11644473600LL;
constexpr std::int64_t kStepsPerSecond = 10000000LL;

}  // namespace

FileTime ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds) {
  const std::int64_t since1601 = seconds + kEpochDifference;
  if (since1601 < 0) return 0;
  return static_cast<FileTime>(since1601) * kStepsPerSecond + nanoseconds / 100;
}

namespace {

void FillAttributes(const struct statx& st, FileAttributeData& data) {
  data = FileAttributeData{};
  data.FileAttributes = st.stx_mode;
  data.LastWriteTime = ToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec);
  data.LastAccessTime = ToFileTime(st.stx_atime.tv_sec, st.stx_atime.tv_nsec);
  data.ChangeTime = ToFileTime(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec);
  data.CreationTime = (st.stx_mask & STATX_BTIME)
                          ? ToFileTime(st.stx_btime.tv_sec, st.stx_btime.tv_nsec)
                          : data.LastWriteTime;
  data.FileSizeHigh = static_cast<std::uint32_t>(st.stx_size >> 32);
  data.FileSizeLow = static_cast<std::uint32_t>(st.stx_size & 0xFFFFFFFFu);
  data.LinkCount = st.stx_nlink;
  data.Identity = {makedev(st.stx_dev_major, st.stx_dev_minor), st.stx_ino};
}

int StatxAt(int dirfd, const char* name, int flags, FileAttributeData& data) {
  struct statx st;
  if (statx(dirfd, name, flags, STATX_BASIC_STATS | STATX_BTIME, &st) != 0) return errno;
  FillAttributes(st, data);
  return 0;
}

// The bytes of one read of a listing's entries.
constexpr std::size_t kListingBufferBytes = 32 * 1024;
using ListingBuffer = std::unique_ptr<char[]>;

// Buffers for reading listings, kept per thread: a listing takes one for its first read and
// gives it back when it reads the end, on the same thread, so a walk reuses a few buffers
// instead of allocating one per directory. A listing closed before its end frees its own.
class ListingBuffers {
 public:
  static ListingBuffer Take() {
    auto& spare = Spare();
    if (spare.empty()) return std::make_unique_for_overwrite<char[]>(kListingBufferBytes);
    ListingBuffer buffer = std::move(spare.back());
    spare.pop_back();
    return buffer;
  }
  static void GiveBack(ListingBuffer buffer) {
    constexpr std::size_t kMostSpare = 4;
    auto& spare = Spare();
    if (spare.size() < kMostSpare) spare.push_back(std::move(buffer));
  }

 private:
  static std::vector<ListingBuffer>& Spare() {
    thread_local std::vector<ListingBuffer> spare;
    return spare;
  }
};

class PosixDirectoryListing final : public DirectoryListing {
 public:
  PosixDirectoryListing() = default;
  ~PosixDirectoryListing() override { Close(); }
  PosixDirectoryListing(const PosixDirectoryListing&) = delete;
  PosixDirectoryListing& operator=(const PosixDirectoryListing&) = delete;

  bool Open(const char* path);
  bool OpenEntry(const PosixDirectoryListing& parent, const char* name);
  bool IsOpen() const override { return descriptor_ >= 0; }
  DirectoryIdentity Identity() const override { return identity_; }
  // A directory's own "." and its entry in its parent are two links; each subdirectory's ".."
  // adds one.
  bool HoldsNoDirectories() const override { return linkCount_ == 2; }
  bool Next(DirectoryEntry& entry) override;
  // Next without the care for waiting listings.
  bool NextEntry(DirectoryEntry& entry);
  int Error() const override { return error_; }
  int ReadAttributes(const char* name, FileAttributeData& data) const override;

 private:
  // Opens the directory `name` relative to the descriptor `directory`.
  bool OpenAt(int directory, const char* name);
  // Reads the next entries into the buffer; false at the end of the listing or on an error.
  bool Refill();
  // Moves the entries not yet handed out, from the one at `from` (whose name `name` points
  // into the buffer) on, into a buffer of their own size, and gives the full one back.
  void KeepOnlyUnread(std::size_t from, const char*& name);
  void Close();

  int descriptor_ = -1;  // the listing's own, fixed while it is open
  int error_ = 0;
  DirectoryIdentity identity_;
  std::uint64_t linkCount_ = 0;
  // The entries read last, as the system gives them, and where the next one starts.
  ListingBuffer buffer_;
  bool fullBuffer_ = false;  // buffer_ is a whole read's buffer, not the unread rest of one
  std::size_t filled_ = 0;
  std::size_t current_ = 0;  // where the entry handed out last starts
  std::size_t next_ = 0;
  bool ended_ = false;
};

}  // namespace

bool PathAppend(PathBuffer& path, std::string_view more) {
  std::size_t length = ::strnlen(path, kMaxPath);
  if (length == kMaxPath) return false;
  while (!more.empty() && more.front() == '/' && length > 0) more.remove_prefix(1);
  const bool needsSeparator = length > 0 && path[length - 1] != '/' && !more.empty();
  const std::size_t total = length + (needsSeparator ? 1 : 0) + more.size();
  if (total + 1 > kMaxPath) return false;
  if (needsSeparator) path[length++] = '/';
  std::memcpy(path + length, more.data(), more.size());
  path[total] = '\0';
  return true;
}

bool JoinPath(PathBuffer& path, std::string_view text, std::string_view more) {
  if (text.size() >= kMaxPath) return false;
  std::memcpy(path, text.data(), text.size());
  path[text.size()] = '\0';
  return PathAppend(path, more);
}

std::unique_ptr<DirectoryListing> OpenDirectoryListing(const DirectoryListing* parent,
                                                       const char* name, const char* path) {
  auto listing = std::make_unique<PosixDirectoryListing>();
  const auto* posixParent = dynamic_cast<const PosixDirectoryListing*>(parent);
  if (posixParent != nullptr && posixParent->IsOpen() && name != nullptr) {
    listing->OpenEntry(*posixParent, name);
  } else {
    listing->Open(path);
  }
  return listing;
}

bool PosixDirectoryListing::Open(const char* path) {
  const AnchoredPath at(path);
  if (at.Error() != 0) return (error_ = at.Error(), false);
  return OpenAt(at.Directory(), at.Rest());
}

bool PosixDirectoryListing::OpenEntry(const PosixDirectoryListing& parent, const char* name) {
  return OpenAt(parent.descriptor_, name);
}

bool PosixDirectoryListing::OpenAt(int directory, const char* name) {
  const int fd = ::openat(directory, name, O_RDONLY | O_NONBLOCK | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return (error_ = errno, false);
  struct stat st;
  if (::fstat(fd, &st) != 0) {
    error_ = errno;
    ::close(fd);
    return false;
  }
  identity_ = {static_cast<std::uint64_t>(st.st_dev), static_cast<std::uint64_t>(st.st_ino)};
  linkCount_ = static_cast<std::uint64_t>(st.st_nlink);
  descriptor_ = fd;
  return true;
}

bool PosixDirectoryListing::Refill() {
  if (ended_) return false;
  if (!fullBuffer_) {
    buffer_ = ListingBuffers::Take();
    fullBuffer_ = true;
  }
  ssize_t read;
  do {
    read = ::getdents64(descriptor_, buffer_.get(), kListingBufferBytes);
  } while (read < 0 && errno == EINTR);
  if (read <= 0) {
    // Zero bytes is the end of the listing; a failure ends it too, and is kept.
    if (read < 0) error_ = errno;
    ended_ = true;
    ListingBuffers::GiveBack(std::move(buffer_));
    fullBuffer_ = false;
    return false;
  }
  filled_ = static_cast<std::size_t>(read);
  next_ = 0;
  return true;
}

void PosixDirectoryListing::KeepOnlyUnread(std::size_t from, const char*& name) {
  const std::size_t unread = filled_ - from;
  if (!fullBuffer_ || unread > kListingBufferBytes / 4) return;
  auto rest = std::make_unique_for_overwrite<char[]>(unread);
  std::memcpy(rest.get(), buffer_.get() + from, unread);
  name = rest.get() + (name - (buffer_.get() + from));
  ListingBuffers::GiveBack(std::exchange(buffer_, std::move(rest)));
  fullBuffer_ = false;
  filled_ = unread;
  next_ -= from;
}

bool PosixDirectoryListing::Next(DirectoryEntry& entry) {
  if (descriptor_ < 0) return false;
  const bool got = NextEntry(entry);
  // The walk goes down into a directory while this listing waits with its unread entries, and
  // a deep walk waits so at every level: those few entries keep a buffer of their own size,
  // and the full one serves the listings below.
  if (got && entry.Kind == EntryKind::Directory) KeepOnlyUnread(current_, entry.Name);
  return got;
}

bool PosixDirectoryListing::NextEntry(DirectoryEntry& entry) {
  for (;;) {
    if (next_ == filled_ && !Refill()) return false;
    const auto* found = reinterpret_cast<const struct dirent64*>(buffer_.get() + next_);
    current_ = next_;
    next_ += found->d_reclen;
    const char* name = found->d_name;
    if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
    entry.Name = name;
    switch (found->d_type) {
      case DT_DIR:
        entry.Kind = EntryKind::Directory;
        return true;
      case DT_REG:
        entry.Kind = EntryKind::RegularFile;
        return true;
      case DT_LNK:
      case DT_UNKNOWN: {
        // Links are followed only to directories; a link to a file is not a file of its own.
        struct stat st;
        if (found->d_type == DT_UNKNOWN &&
            ::fstatat(descriptor_, name, &st, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISLNK(st.st_mode)) {
          entry.Kind = S_ISDIR(st.st_mode)   ? EntryKind::Directory
                       : S_ISREG(st.st_mode) ? EntryKind::RegularFile
                                             : EntryKind::Other;
          return true;
        }
        entry.Kind = (::fstatat(descriptor_, name, &st, 0) == 0 && S_ISDIR(st.st_mode))
                         ? EntryKind::Directory
                         : EntryKind::Other;
        return true;
      }
      default:
        entry.Kind = EntryKind::Other;
        return true;
    }
  }
}

int PosixDirectoryListing::ReadAttributes(const char* name, FileAttributeData& data) const {
  if (descriptor_ < 0) return EBADF;
  return StatxAt(descriptor_, name, AT_SYMLINK_NOFOLLOW, data);
}

void PosixDirectoryListing::Close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

bool ReadFileAttributes(const char* path, FileAttributeData& data) {
  return StatxAt(AT_FDCWD, path, 0, data) == 0;
}

std::int64_t CurrentUtcOffsetSeconds() {
  const std::time_t now = std::time(nullptr);
  struct tm local;
  if (::localtime_r(&now, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace zwil::platform
