#include "platform/file_times.h"

#include <sys/stat.h>

#include "platform/joined_path.h"

namespace zwil::platform {

std::optional<FileTime> ReadModificationTime(std::string_view name, std::string_view directory) {
  if (name.empty()) return std::nullopt;
  const std::string path = JoinedPath(directory, name);
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return std::nullopt;
  return FileTime{status.st_mtim.tv_sec, status.st_mtim.tv_nsec};
}

}  // namespace zwil::platform
