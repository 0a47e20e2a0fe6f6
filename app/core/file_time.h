// A file's modification time as the file system gives it, to the nanosecond.
#pragma once

#include <compare>
#include <cstdint>

namespace zwil {

struct FileTime {
  std::int64_t seconds = 0;      // since 1970-01-01 00:00 UTC
  std::int64_t nanoseconds = 0;  // 0 to 999,999,999
  auto operator<=>(const FileTime&) const = default;
};

}  // namespace zwil
