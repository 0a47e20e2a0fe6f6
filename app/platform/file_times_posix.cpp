/*
 * Both readers take one fresh lstat result through the same helper and give it a different shape.
 * One keeps the kernel's seconds and nanoseconds, the other packs device, inode, size and two
 * times into a record. No state is kept, so each call sees the disk as it is then.
 */
#include "platform/file_times.h"

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "platform/joined_path.h"

namespace zwil::platform {

namespace {

// The status of a regular file, not following a last symbolic link.
std::optional<struct stat> RegularFileStatus(std::string_view name, std::string_view directory) {
  if (name.empty()) return std::nullopt;
  const std::string path = JoinedPath(directory, name);
  struct stat status {};
  // lstat describes a link itself, so a link to a regular file fails S_ISREG and gives nullopt.
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return status;
}

// 100-ns steps since 1601-01-01 UTC; 0 before then.
std::uint64_t StepsSince1601(const struct timespec& time) {
  constexpr std::int64_t kEpochDifference = 11644473600LL;  // seconds from 1601 to 1970
  const std::int64_t seconds = time.tv_sec + kEpochDifference;
  // Checked while still signed: the cast below would turn a negative count into a huge one.
  if (seconds < 0) return 0;
  // 500 ns after 1970 began gives 11644473600 * 10000000 + 5 = 116444736000000005; a remainder
  // below 100 ns is dropped.
  return static_cast<std::uint64_t>(seconds) * 10000000u +
         static_cast<std::uint64_t>(time.tv_nsec) / 100u;
}

}  // namespace

std::optional<FileTime> ReadModificationTime(std::string_view name, std::string_view directory) {
  const auto status = RegularFileStatus(name, directory);
  if (!status) return std::nullopt;
  return FileTime{status->st_mtim.tv_sec, status->st_mtim.tv_nsec};
}

std::optional<ZwilFileIdentity> ReadFileIdentity(std::string_view name,
                                                 std::string_view directory) {
  const auto status = RegularFileStatus(name, directory);
  if (!status) return std::nullopt;
  return ZwilFileIdentity{static_cast<std::uint64_t>(status->st_dev),
                          static_cast<std::uint64_t>(status->st_ino),
                          static_cast<std::int64_t>(status->st_size),
                          StepsSince1601(status->st_mtim), StepsSince1601(status->st_ctim)};
}

}  // namespace zwil::platform
