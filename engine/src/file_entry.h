// The engine's record of one file taken into a search, and the order of such records.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/file_system.h"

namespace zwil {

struct FileEntry {
  std::string_view FileName;        // the name as listed; text in the search's storage
  const char* Directory = nullptr;  // the directory's copy in the engine's directory pool
  std::string_view FoldedName;      // the grouping key (may share FileName's text)
  std::int64_t Size = 0;            // 0 when the attributes were not read
  std::uint32_t Crc = 0;            // CRC-32 of the contents; 0 unless computed
  bool ChecksumFailed = false;      // the contents could not be read whole: never a duplicate
  bool ChecksumPending = false;  // contents criterion: waits for a second file of its name and size
  platform::FileAttributeData Attributes;  // all zero unless read
};

// The record order: folded name (unsigned bytes), then size (signed), then checksum
// (unsigned), then readable before unreadable.
inline bool RecordLess(const FileEntry& a, const FileEntry& b) {
  if (const int byName = a.FoldedName.compare(b.FoldedName); byName != 0) return byName < 0;
  if (a.Size != b.Size) return a.Size < b.Size;
  if (a.Crc != b.Crc) return a.Crc < b.Crc;
  return a.ChecksumFailed < b.ChecksumFailed;
}

// Equal as records: neither comes before the other.
inline bool RecordEqual(const FileEntry& a, const FileEntry& b) {
  return a.FoldedName == b.FoldedName && a.Size == b.Size && a.Crc == b.Crc &&
         a.ChecksumFailed == b.ChecksumFailed;
}

}  // namespace zwil
