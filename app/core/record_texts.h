// The texts the result grid shows for a file's size and times, written exactly as the engine
// writes them into its fixed result records.
#pragma once

#include <cstdint>
#include <string>

namespace zwil {

// The short size text ("1.50 KB", "12 bytes") of a result record's SizeText field.
std::string FileSizeText(std::uint64_t size);

// A file time (100-ns steps since 1601-01-01 UTC) shifted by `utcOffsetSeconds` as
// "YYYY/MM/DD hh:mm", seconds dropped; empty when the shifted time falls before 1601 or after
// the year 30827.
std::string FileTimeText(std::uint64_t fileTime, std::int64_t utcOffsetSeconds);

// The same texts written into the zero-filled 20-byte fields of a fixed record.
void WriteFileSizeField(std::uint64_t size, char (&field)[20]);
void WriteFileTimeField(std::uint64_t fileTime, std::int64_t utcOffsetSeconds, char (&field)[20]);

// The offset of local time from UTC in force now, in seconds.
std::int64_t CurrentUtcOffsetSeconds();

}  // namespace zwil
