#include "duplicate_groups.h"

#include <algorithm>

namespace zwil::cli {
namespace {

// Room for the texts of most records; a longer one grows the buffer to what it needs.
constexpr std::size_t kInitialTextsSize = 1024;

ZwilRecord EmptyRecord() {
  ZwilRecord record{};
  record.StructSize = sizeof record;
  return record;
}

}  // namespace

std::string FullPath(const SetFile& file) {
  std::string path = file.directory;
  if (!path.empty() && path.back() != '/') path += '/';
  path += file.name;
  return path;
}

SetReader::SetReader(RecordCountFunction count, RecordGetFunction get)
    : get_(get), total_(std::max<std::int32_t>(count(), 0)), texts_(kInitialTextsSize) {}

bool SetReader::Next(SetFile& file) {
  while (next_ < total_) {
    const std::int32_t index = next_++;
    ZwilRecord record = EmptyRecord();
    std::int32_t result =
        get_(index, &record, texts_.data(), static_cast<std::uint32_t>(texts_.size()));
    // The lengths tell the room the texts need; a list does not change once the search ended.
    const std::uint64_t needed =
        std::uint64_t{record.NameLength} + record.FoldedNameLength + record.DirectoryLength + 3;
    if (result == ZWIL_E_SPACE && needed > texts_.size() && needed <= UINT32_MAX) {
      texts_.resize(static_cast<std::size_t>(needed));
      record = EmptyRecord();
      result = get_(index, &record, texts_.data(), static_cast<std::uint32_t>(texts_.size()));
    }
    if (result == ZWIL_E_RANGE) break;
    if (result != ZWIL_OK) continue;
    const std::uint64_t used =
        std::uint64_t{record.NameLength} + record.FoldedNameLength + record.DirectoryLength + 3;
    if (used > texts_.size()) continue;
    const char* texts = texts_.data();
    file.set = record.SetNumber;
    file.name.assign(texts, record.NameLength);
    file.directory.assign(texts + record.NameLength + record.FoldedNameLength + 2,
                          record.DirectoryLength);
    file.size = record.Size;
    file.lastWriteTime = record.LastWriteTime;
    return true;
  }
  next_ = total_;
  return false;
}

}  // namespace zwil::cli
