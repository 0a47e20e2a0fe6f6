#include "result_records.h"

#include <algorithm>
#include <cstring>
#include <ctime>

#include "file_size_text.h"
#include "file_time_text.h"
#include "search_engine.h"

namespace zwil {
namespace {

// Copies a zero-terminated text into a zeroed field, keeping the field's terminator.
template <std::size_t Width>
void CopyText(char (&field)[Width], const char* text) {
  if (text != nullptr) std::memcpy(field, text, ::strnlen(text, Width - 1));
}

// Formatting texts is the costliest step of building a record, and the records of one search
// often share their minute and their size: each field remembers its last text.
struct TimeTextCache {
  bool valid = false;
  std::int64_t minute = 0;  // local minute the text shows; -1 for every time before 1601
  std::int64_t offset = 0;
  char text[20] = {};
};

void FormatFileTimeCached(TimeTextCache& cache, platform::FileTime time, std::int64_t offset,
                          char (&out)[20]) {
  const std::int64_t seconds = static_cast<std::int64_t>(time / 10000000u) + offset;
  const std::int64_t minute = seconds < 0 ? -1 : seconds / 60;
  if (!cache.valid || cache.minute != minute || cache.offset != offset) {
    cache.valid = true;
    cache.minute = minute;
    cache.offset = offset;
    FormatFileTime(time, offset, cache.text);
  }
  std::memcpy(out, cache.text, sizeof out);
}

void FormatFileSizeCached(std::uint64_t size, char (&out)[20]) {
  thread_local bool valid = false;
  thread_local std::uint64_t lastSize = 0;
  thread_local char text[20];
  if (!valid || lastSize != size) {
    FormatFileSize(size, text);
    valid = true;
    lastSize = size;
  }
  std::memcpy(out, text, sizeof out);
}

// The offset of local time in force now, asked of the system at most once a second.
std::int64_t UtcOffsetNow() {
  thread_local std::time_t askedAt = -1;
  thread_local std::int64_t offset = 0;
  const std::time_t now = std::time(nullptr);
  if (now != askedAt) {
    offset = platform::CurrentUtcOffsetSeconds();
    askedAt = now;
  }
  return offset;
}

}  // namespace

void BuildDuplicatedFileInfo(DuplicatedFileInfo& out, const FileEntry& entry) {
  std::memset(&out, 0, sizeof out);
  CopyText(out.FileName, entry.FileName);
  CopyText(out.FoldedName, entry.FoldedName);
  CopyText(out.Directory, entry.Directory);
  // One offset for the three times, so that they agree even across a change of the offset.
  thread_local TimeTextCache creation, lastWrite, lastAccess;
  const std::int64_t offset = UtcOffsetNow();
  FormatFileTimeCached(creation, entry.Times.CreationTime, offset, out.CreationTimeText);
  FormatFileTimeCached(lastWrite, entry.Times.LastWriteTime, offset, out.LastWriteTimeText);
  FormatFileTimeCached(lastAccess, entry.Times.LastAccessTime, offset, out.LastAccessTimeText);
  const auto size = static_cast<std::uint64_t>(entry.Size);
  FormatFileSizeCached(size, out.SizeText);
  out.SizeLow = static_cast<std::uint32_t>(size & 0xFFFFFFFFu);
  out.SizeHigh = static_cast<std::uint32_t>(size >> 32);
}

bool SearchEngine::NextResult(DuplicatedFileInfo& out) {
  if (Active.load() || ResultCursor >= Results.size()) return false;
  BuildDuplicatedFileInfo(out, *Results[ResultCursor]);
  ++ResultCursor;
  return true;
}

}  // namespace zwil
