#include "result_records.h"

#include <algorithm>
#include <cstring>

#include "file_size_text.h"
#include "file_time_text.h"
#include "search_engine.h"

namespace zwil {
namespace {

template <std::size_t Width>
void CopyText(char (&field)[Width], std::string_view text) {
  std::memcpy(field, text.data(), std::min(text.size(), Width - 1));
}

}  // namespace

void BuildDuplicatedFileInfo(DuplicatedFileInfo& out, const FileEntry& entry) {
  std::memset(&out, 0, sizeof out);
  CopyText(out.FileName, entry.FileName);
  CopyText(out.FoldedName, entry.FoldedName);
  if (entry.Directory != nullptr) {
    CopyText(out.Directory, std::string_view(entry.Directory, ::strnlen(entry.Directory, 260)));
  }
  FormatFileTime(entry.Attributes.CreationTime, out.CreationTimeText);
  FormatFileTime(entry.Attributes.LastWriteTime, out.LastWriteTimeText);
  FormatFileTime(entry.Attributes.LastAccessTime, out.LastAccessTimeText);
  const auto size = static_cast<std::uint64_t>(entry.Size);
  FormatFileSize(size, out.SizeText);
  out.SizeLow = static_cast<std::uint32_t>(size & 0xFFFFFFFFu);
  out.SizeHigh = static_cast<std::uint32_t>(size >> 32);
}

bool SearchEngine::NextResult(DuplicatedFileInfo& out) {
  if (Active.load() || ResultCursor >= Results.size()) return false;
  BuildDuplicatedFileInfo(out, Results[ResultCursor]);
  ++ResultCursor;
  return true;
}

}  // namespace zwil
