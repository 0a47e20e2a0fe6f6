#include "result_records.h"

#include <algorithm>
#include <cstring>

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

}  // namespace

void BuildDuplicatedFileInfo(DuplicatedFileInfo& out, const FileEntry& entry) {
  std::memset(&out, 0, sizeof out);
  CopyText(out.FileName, entry.FileName);
  CopyText(out.FoldedName, entry.FoldedName);
  CopyText(out.Directory, entry.Directory);
  // One offset for the three times, so that they agree even across a change of the offset.
  const std::int64_t offset = platform::CurrentUtcOffsetSeconds();
  FormatFileTime(entry.Times.CreationTime, offset, out.CreationTimeText);
  FormatFileTime(entry.Times.LastWriteTime, offset, out.LastWriteTimeText);
  FormatFileTime(entry.Times.LastAccessTime, offset, out.LastAccessTimeText);
  const auto size = static_cast<std::uint64_t>(entry.Size);
  FormatFileSize(size, out.SizeText);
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
