// The engine's record of one file taken into a search, and the order of such records.
#pragma once

#include <cstdint>
#include <cstring>

#include "platform/file_system.h"

namespace zwil {

// What the walk read of a file beside its size, all at one moment, when a search asks for
// sizes or details: its times, which file it is and how many names it has.
struct FileStatus {
  platform::FileTime CreationTime = 0;
  platform::FileTime LastAccessTime = 0;
  platform::FileTime LastWriteTime = 0;
  platform::FileTime ChangeTime = 0;
  platform::FileIdentity Identity;  // device and inode
  std::uint32_t LinkCount = 0;
};

// One file. The texts are zero-terminated and owned elsewhere: the names by the search's name
// table (equal names share one text), the directory by the engine's directory pool. Kept
// small, since a search holds one per file: its status, which many searches do not read, is
// kept apart by the entry store (EntryStore::StatusOf).
struct FileEntry {
  const char* FileName = nullptr;    // the name as listed
  const char* FoldedName = nullptr;  // the grouping key; may share FileName's text
  const char* Directory = nullptr;   // the directory holding the file
  std::int64_t Size = 0;             // 0 when the attributes were not read
  std::uint32_t Crc = 0;             // CRC-32 of the contents; 0 unless computed
  bool ChecksumFailed = false;       // the contents could not be read whole: never a duplicate
  bool StatusKept = false;           // the entry store keeps the file's status for this entry
};

// Folded names compared as unsigned bytes up to their terminator.
inline int CompareFoldedNames(const FileEntry& a, const FileEntry& b) {
  return a.FoldedName == b.FoldedName ? 0 : std::strcmp(a.FoldedName, b.FoldedName);
}

// The record order: folded name, then size (signed), then checksum (unsigned), then readable
// before unreadable.
inline bool RecordLess(const FileEntry& a, const FileEntry& b) {
  if (const int byName = CompareFoldedNames(a, b); byName != 0) return byName < 0;
  if (a.Size != b.Size) return a.Size < b.Size;
  if (a.Crc != b.Crc) return a.Crc < b.Crc;
  return a.ChecksumFailed < b.ChecksumFailed;
}

}  // namespace zwil
