// The date text of a result record: a file time in local time as "YYYY/MM/DD hh:mm".
#pragma once

#include <cstdint>

namespace zwil {

// Writes `fileTime` (100-nanosecond steps since 1601-01-01 UTC) shifted by `utcOffsetSeconds`
// as "%4.4d/%2.2d/%2.2d %2.2d:%2.2d" (seconds dropped, not rounded). The bytes after the text
// are zero. When the shifted time falls before 1601-01-01 or after the year 30827, all 20
// bytes are zero.
void FormatFileTime(std::uint64_t fileTime, std::int64_t utcOffsetSeconds, char (&out)[20]);

// The same with the local time offset in force now.
void FormatFileTime(std::uint64_t fileTime, char (&out)[20]);

}  // namespace zwil
