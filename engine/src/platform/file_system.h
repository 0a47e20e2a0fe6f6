// The engine's view of the operating system: path joining, directory listings, file
// attributes and the local time offset. file_system_posix.cpp is the Linux twin.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

namespace zwil::platform {

// Width of every path buffer, terminator included.
inline constexpr std::size_t kMaxPath = 260;
using PathBuffer = char[kMaxPath];

// Joins `more` to the path in `path` with exactly one '/' between them; an empty path gives
// `more` alone. Returns false and leaves `path` unchanged when the result with its terminator
// would not fit kMaxPath bytes.
bool PathAppend(PathBuffer& path, std::string_view more);

// Copies `text` into `path` (at most kMaxPath - 1 bytes) and joins `more` to it.
bool JoinPath(PathBuffer& path, std::string_view text, std::string_view more);

// A file time: 100-nanosecond steps since 1601-01-01 UTC.
using FileTime = std::uint64_t;

// The file time of a system time stamp (seconds and nanoseconds since 1970-01-01 UTC); 0 for a
// time before 1601. Every file time the engine reports or compares is made here, so that two
// readings of one time stamp are equal.
FileTime ToFileTime(std::int64_t seconds, std::uint32_t nanoseconds);

// The identity of a file (or a directory) on this system: its device and inode. All zero where
// it is not known.
struct FileIdentity {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  bool Known() const { return Device != 0 || Inode != 0; }
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What the engine keeps of a file's attributes.
struct FileAttributeData {
  std::uint32_t FileAttributes = 0;
  FileTime CreationTime = 0;  // birth time where the file system reports it, else last write
  FileTime LastAccessTime = 0;
  FileTime LastWriteTime = 0;
  FileTime ChangeTime = 0;  // the last change of the file's status (its inode)
  std::uint32_t FileSizeHigh = 0;
  std::uint32_t FileSizeLow = 0;
  std::uint32_t LinkCount = 0;  // the file's names (hard links)
  FileIdentity Identity;        // the file itself, not a link to it
};

// The identity of a directory, used to walk each directory once.
using DirectoryIdentity = FileIdentity;

enum class EntryKind {
  Directory,    // a directory, or a link to one
  RegularFile,  // a regular file (not a link)
  Other,        // links to files, dangling links, FIFOs, sockets, devices
};

struct DirectoryEntry {
  const char* Name = nullptr;  // valid until the next call of Next()
  EntryKind Kind = EntryKind::Other;
};

// An open directory listing, in the order the system gives it; "." and ".." are skipped. One
// thread reads the listing; ReadAttributes may be called from another at the same time.
class DirectoryListing {
 public:
  virtual ~DirectoryListing() = default;

  // False when the directory could not be opened (Error() tells why).
  virtual bool IsOpen() const = 0;
  // Identity of the open directory.
  virtual DirectoryIdentity Identity() const = 0;
  // The directory's link count says it holds no directories. Only a hint of how much lies
  // below: links to directories are not counted, and some file systems never say so.
  virtual bool HoldsNoDirectories() const { return false; }
  // Next entry; false at the end of the listing or on a read error (Error() is then nonzero).
  virtual bool Next(DirectoryEntry& entry) = 0;
  // errno of a failed open or of a listing that failed part-way; 0 otherwise.
  virtual int Error() const = 0;
  // Attributes of an entry of this directory (no link followed); 0, or the errno of the
  // failure.
  virtual int ReadAttributes(const char* name, FileAttributeData& data) const = 0;
};

// Opens the listing of the directory at `path`, of any length. With `parent`, a listing this
// function opened, the directory is opened as its entry `name` (the same directory, found
// without walking the whole path again). Never null: a listing that could not be opened is
// not open.
std::unique_ptr<DirectoryListing> OpenDirectoryListing(const DirectoryListing* parent,
                                                       const char* name, const char* path);

// Attributes of the file at `path`; false when unreadable.
bool ReadFileAttributes(const char* path, FileAttributeData& data);

// Offset of local time from UTC in force now, in seconds (east positive).
std::int64_t CurrentUtcOffsetSeconds();

}  // namespace zwil::platform
