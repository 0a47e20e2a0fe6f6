#include "platform/descriptor_limit.h"

#include <dirent.h>
#include <sys/resource.h>

namespace zwil::platform {
namespace {

// Descriptors open now, or the limit itself when they cannot be counted.
std::size_t OpenDescriptorCount(std::size_t limit) {
  DIR* dir = ::opendir("/proc/self/fd");
  if (dir == nullptr) return limit;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (entry->d_name[0] != '.') ++count;
  }
  ::closedir(dir);
  return count > 0 ? count - 1 : 0;  // the listing's own descriptor is among them
}

}  // namespace

std::size_t FreeDescriptorCount() {
  constexpr std::size_t kPlenty = std::size_t{1} << 20;
  rlimit limit{};
  if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY ||
      limit.rlim_cur >= kPlenty) {
    return kPlenty;
  }
  const auto soft = static_cast<std::size_t>(limit.rlim_cur);
  const std::size_t open = OpenDescriptorCount(soft);
  return open < soft ? soft - open : 0;
}

}  // namespace zwil::platform
