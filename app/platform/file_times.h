// What a file's times, and which file it is, are now on the disk. file_times_posix.cpp is the Linux twin.
#pragma once

#include <optional>
#include <string_view>

#include "core/file_time.h"
#include "zwilscan.h"

namespace zwil::platform {

// The modification time of the file `name` in `directory` (byte texts, as the engine gives
// them), read now. Nullopt when it cannot be read or is no longer a regular file (a search
// takes regular files only, so a link or a directory in its place is another file).
std::optional<FileTime> ReadModificationTime(std::string_view name, std::string_view directory);

// Which file `name` in `directory` is now, in the form of the records: the device, the inode,
// the size, the modification and the status change time. Nullopt when it cannot be read or is
// no longer a regular file.
std::optional<ZwilFileIdentity> ReadFileIdentity(std::string_view name,
                                                 std::string_view directory);

}  // namespace zwil::platform
