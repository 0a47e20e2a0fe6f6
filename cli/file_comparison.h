// Byte-by-byte comparison of two files.
#pragma once

#include <string>

namespace zwil::cli {

enum class Comparison { Equal, Different, FirstUnreadable, SecondUnreadable };

// Compares the contents of two regular files. A path that is not a readable regular file
// (gone, a FIFO, a device) is reported as unreadable without waiting on it.
Comparison CompareFiles(const std::string& first, const std::string& second);

bool IsReadableRegularFile(const std::string& path);

}  // namespace zwil::cli
