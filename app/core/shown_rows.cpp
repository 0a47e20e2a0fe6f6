#include "shown_rows.h"

#include <algorithm>
#include <numeric>

#include "result_records.h"

namespace zwil {

void ShownRows::SetRowCount(int count) {
  count = std::max(count, 1);
  rows_.resize(static_cast<std::size_t>(count), kNoRecord);
  bands_valid_ = false;
}

std::int32_t ShownRows::RowRecord(int row) const {
  if (row <= 0 || row >= RowCount()) return kNoRecord;
  return rows_[static_cast<std::size_t>(row)];
}

void ShownRows::SetRowRecord(int row, std::int32_t record) {
  if (row <= 0 || row >= RowCount()) return;
  rows_[static_cast<std::size_t>(row)] = std::max(record, kNoRecord);
  bands_valid_ = false;
}

void ShownRows::ClearDataRows() {
  std::fill(rows_.begin() + 1, rows_.end(), kNoRecord);
  bands_valid_ = false;
}

void ShownRows::ShowRecordRange(std::int32_t first, std::int32_t count) {
  count = std::max(count, 0);
  rows_.resize(static_cast<std::size_t>(count) + 1);
  rows_[0] = kNoRecord;
  std::iota(rows_.begin() + 1, rows_.end(), first);
  bands_valid_ = false;
}

int ShownRows::Band(int row, const ResultRecords& records) const {
  if (row <= 0 || row >= RowCount()) return 0;
  if (!bands_valid_) {
    bands_.assign(rows_.size(), 0);
    std::uint8_t band = 0;
    std::uint32_t previous_set = 0;
    bool first = true;
    for (std::size_t r = 1; r < rows_.size(); ++r) {
      const std::int32_t record = rows_[r];
      if (record >= 0 && static_cast<std::size_t>(record) < records.size()) {
        const std::uint32_t set = records.SetNumber(static_cast<std::size_t>(record));
        if (!first && set != previous_set) band ^= 1;
        previous_set = set;
        first = false;
      }
      bands_[r] = band;
    }
    bands_valid_ = true;
  }
  return bands_[static_cast<std::size_t>(row)];
}

}  // namespace zwil
