#include "record_builder.h"

#include <cstring>

#include "entry_store.h"
#include "file_size_text.h"
#include "file_time_text.h"

namespace zwil {
namespace {

// Copies a zero-terminated text into a zeroed field, keeping the field's terminator.
template <std::size_t Width>
void CopyText(char (&field)[Width], const char* text) {
  if (text != nullptr) std::memcpy(field, text, ::strnlen(text, Width - 1));
}

// Copies a directory that fits the field whole; one that does not (met in a search that takes
// paths of any length) leaves the field empty, since a shortened path would name another
// directory.
template <std::size_t Width>
void CopyWholeText(char (&field)[Width], const char* text) {
  if (text == nullptr) return;
  const std::size_t length = ::strnlen(text, Width);
  if (length < Width) std::memcpy(field, text, length);
}

}  // namespace

void RecordBuilder::FormatTime(TimeText& cache, std::uint64_t time, std::int64_t offset,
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

void RecordBuilder::FormatSize(std::uint64_t size, char (&out)[20]) {
  if (!sizeValid_ || lastSize_ != size) {
    FormatFileSize(size, sizeText_);
    sizeValid_ = true;
    lastSize_ = size;
  }
  std::memcpy(out, sizeText_, sizeof out);
}

std::int64_t RecordBuilder::UtcOffsetNow() {
  // The offset in force now, asked of the system at most once a second.
  const std::time_t now = std::time(nullptr);
  if (now != offsetAskedAt_) {
    offset_ = platform::CurrentUtcOffsetSeconds();
    offsetAskedAt_ = now;
  }
  return offset_;
}

void RecordBuilder::BuildDuplicatedFileInfo(DuplicatedFileInfo& out, const FileEntry& entry) {
  std::memset(&out, 0, sizeof out);
  CopyText(out.FileName, entry.FileName);
  CopyText(out.FoldedName, entry.FoldedName);
  CopyWholeText(out.Directory, entry.Directory);
  // One offset for the three times, so that they agree even across a change of the offset.
  const std::int64_t offset = UtcOffsetNow();
  const FileStatus times = EntryStore::StatusOf(entry);
  FormatTime(creation_, times.CreationTime, offset, out.CreationTimeText);
  FormatTime(lastWrite_, times.LastWriteTime, offset, out.LastWriteTimeText);
  FormatTime(lastAccess_, times.LastAccessTime, offset, out.LastAccessTimeText);
  const auto size = static_cast<std::uint64_t>(entry.Size);
  FormatSize(size, out.SizeText);
  out.SizeLow = static_cast<std::uint32_t>(size & 0xFFFFFFFFu);
  out.SizeHigh = static_cast<std::uint32_t>(size >> 32);
}

}  // namespace zwil
