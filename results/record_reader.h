// Reading the engine's numbered sets a batch of records at a time, as zwil-cli and the window
// both do once a search has ended.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "zwilscan.h"

namespace zwil::results {

using RecordCountFunction = std::int32_t (*)();
using RecordsGetFunction = std::int32_t (*)(std::int32_t, std::int32_t, ZwilRecord*, std::uint32_t,
                                            char*, std::uint32_t);

// One record of the list with its texts.
struct RecordView {
  const ZwilRecord* record = nullptr;
  std::string_view name;
  std::string_view foldedName;
  std::string_view directory;
};

// Reads the list of numbered sets through `count` and `get` (zwil_record_count and
// zwil_records_get) a batch of records at a time, each text in full however long; only the
// batch read last is held. A list that cannot be read (a search still running, no engine)
// reads as empty; a record that cannot be read is skipped.
class RecordReader {
 public:
  RecordReader(RecordCountFunction count, RecordsGetFunction get);

  // How many records the list had when the reader was made.
  std::int32_t Total() const { return total_; }
  // Points `view` at the next record; false at the end of the list.
  bool Next(RecordView& view);
  // Fills `views` with the rest of the batch read last, or with the next batch; the views stay
  // valid until the next call of Next or NextBatch. False, with `views` empty, at the end.
  bool NextBatch(std::vector<RecordView>& views);

 private:
  // Reads the next batch; false at the end of the list.
  bool ReadBatch();
  // Points `view` at the batch's next record; false when the batch turns out unusable.
  bool TakeRecord(RecordView& view);

  RecordsGetFunction get_;
  std::int32_t total_ = 0;
  std::int32_t next_ = 0;  // the index of the first record after the batch
  std::vector<ZwilRecord> batch_;
  std::size_t batchSize_ = 0;
  std::size_t batchNext_ = 0;
  std::vector<char> texts_;
  std::size_t textsNext_ = 0;  // where the texts of the batch's next record start
};

}  // namespace zwil::results
