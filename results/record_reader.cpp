#include "record_reader.h"

#include <algorithm>

namespace zwil::results {
namespace {

// Records a call reads, and room for their texts; a record whose texts alone need more grows
// the buffer to what it needs.
constexpr std::size_t kBatchRecords = 256;
constexpr std::size_t kInitialTextsSize = 64 * 1024;

// Bytes the texts of `record` take: name, folded name and directory, each with a terminator.
std::uint64_t TextsSize(const ZwilRecord& record) {
  return std::uint64_t{record.NameLength} + record.FoldedNameLength + record.DirectoryLength + 3;
}

}  // namespace

RecordReader::RecordReader(RecordCountFunction count, RecordsGetFunction get)
    : get_(get),
      total_(std::max<std::int32_t>(count(), 0)),
      batch_(kBatchRecords),
      texts_(kInitialTextsSize) {}

bool RecordReader::ReadBatch() {
  batchSize_ = 0;
  batchNext_ = 0;
  textsNext_ = 0;
  while (next_ < total_) {
    const auto count = std::min(total_ - next_, static_cast<std::int32_t>(kBatchRecords));
    const auto read = [&] {
      return get_(next_, count, batch_.data(), sizeof(ZwilRecord), texts_.data(),
                  static_cast<std::uint32_t>(texts_.size()));
    };
    std::int32_t result = read();
    // The first record's lengths tell the room its texts need; a list does not change once
    // the search ended.
    if (result == ZWIL_E_SPACE) {
      const std::uint64_t needed = TextsSize(batch_[0]);
      if (needed > texts_.size() && needed <= UINT32_MAX) {
        texts_.resize(static_cast<std::size_t>(needed));
        result = read();
      }
    }
    if (result == 0 || result == ZWIL_E_RANGE) break;
    if (result < 0 || result > count) {
      ++next_;  // this record cannot be read: the next one may
      continue;
    }
    batchSize_ = static_cast<std::size_t>(result);
    next_ += result;
    return true;
  }
  next_ = total_;
  return false;
}

bool RecordReader::TakeRecord(RecordView& view) {
  const ZwilRecord& record = batch_[batchNext_++];
  const std::uint64_t used = TextsSize(record);
  if (used > texts_.size() - textsNext_) {
    batchNext_ = batchSize_;  // lengths that do not match the texts: the batch is not used
    return false;
  }
  const char* texts = texts_.data() + textsNext_;
  textsNext_ += static_cast<std::size_t>(used);
  view.record = &record;
  view.name = std::string_view(texts, record.NameLength);
  view.foldedName = std::string_view(texts + record.NameLength + 1, record.FoldedNameLength);
  view.directory = std::string_view(texts + record.NameLength + record.FoldedNameLength + 2,
                                    record.DirectoryLength);
  return true;
}

bool RecordReader::Next(RecordView& view) {
  while (batchNext_ < batchSize_ || ReadBatch()) {
    if (TakeRecord(view)) return true;
  }
  return false;
}

bool RecordReader::NextBatch(std::vector<RecordView>& views) {
  views.clear();
  while (views.empty() && (batchNext_ < batchSize_ || ReadBatch())) {
    RecordView view;
    while (batchNext_ < batchSize_ && TakeRecord(view)) views.push_back(view);
  }
  return !views.empty();
}

}  // namespace zwil::results
