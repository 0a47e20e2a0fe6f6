// What a record tells of a file, for tests of the actions on proved copies.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <cstdint>
#include <string>

#include "platform/anchored_path.h"
#include "platform/file_system.h"
#include "zwilscan.h"

namespace zwil::testing {

// The identity of the file at `path` (of any length; a last symbolic link is not followed), in
// the form of the fields of its record.
inline ZwilFileIdentity IdentityOf(const std::string& path) {
  const platform::AnchoredPath anchor(path.c_str());
  struct statx st = {};
  EXPECT_EQ(::statx(anchor.Directory(), anchor.Rest(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS, &st),
            0)
      << path;
  return {.Device = makedev(st.stx_dev_major, st.stx_dev_minor),
          .Inode = st.stx_ino,
          .Size = static_cast<std::int64_t>(st.stx_size),
          .LastWriteTime = platform::ToFileTime(st.stx_mtime.tv_sec, st.stx_mtime.tv_nsec),
          .ChangeTime = platform::ToFileTime(st.stx_ctime.tv_sec, st.stx_ctime.tv_nsec)};
}

}  // namespace zwil::testing
