/*
 * Holds the grid's rows as record numbers with a mark array of the same length, and works out the
 * alternating bands only on demand. Whatever changes the rows clears bands_valid_, and the next
 * Band call rebuilds the whole cache. Marks don't affect bands, so setting them leaves the cache
 * alone.
 */
#include "shown_rows.h"

#include <algorithm>
#include <numeric>

#include "result_records.h"

namespace zwil {

void ShownRows::ShowNothing() {
  rows_.assign(1, kNoRecord);
  marks_.assign(1, 0);
  shown_count_ = 0;
  bands_valid_ = false;
}

void ShownRows::ShowRecordRange(std::int32_t first, std::int32_t count) {
  // A negative count gives zero rows, not the one blank row ShowNothing leaves.
  count = std::max(count, 0);
  rows_.resize(static_cast<std::size_t>(count));
  std::iota(rows_.begin(), rows_.end(), first);
  marks_.assign(rows_.size(), 0);
  shown_count_ = count;
  bands_valid_ = false;
}

std::int32_t ShownRows::RowRecord(int row) const {
  if (row < 0 || row >= RowCount()) return kNoRecord;
  return rows_[static_cast<std::size_t>(row)];
}

void ShownRows::SetRowRecord(int row, std::int32_t record) {
  if (row < 0 || row >= RowCount()) return;
  // Every negative number is stored as kNoRecord.
  rows_[static_cast<std::size_t>(row)] = std::max(record, kNoRecord);
  bands_valid_ = false;
}

std::vector<std::int32_t> ShownRows::DropMarkedRows() {
  std::vector<std::int32_t> dropped;
  std::size_t kept = 0;
  for (std::size_t row = 0; row < static_cast<std::size_t>(shown_count_); ++row) {
    if (marks_[row] != 0) {
      // A marked row without a record is dropped too, but adds nothing to the result.
      if (rows_[row] >= 0) dropped.push_back(rows_[row]);
      continue;
    }
    // Compacts in place: kept never passes row, so no unread entry is overwritten. With rows 1 and
    // 3 of seven marked, kept ends at 5.
    rows_[kept++] = rows_[row];
  }
  shown_count_ = static_cast<int>(kept);
  // The rows after the kept ones are cut off; an emptied grid keeps its blank row.
  if (kept == 0) {
    ShowNothing();
  } else {
    rows_.resize(kept);
    marks_.assign(kept, 0);
    bands_valid_ = false;
  }
  return dropped;
}

bool ShownRows::IsMarked(int row) const {
  return row >= 0 && row < RowCount() && marks_[static_cast<std::size_t>(row)] != 0;
}

void ShownRows::SetMark(int row, bool marked) {
  if (row >= 0 && row < RowCount()) marks_[static_cast<std::size_t>(row)] = marked ? 1 : 0;
}

void ShownRows::ClearMarks() {
  std::fill(marks_.begin(), marks_.end(), std::uint8_t{0});
}

int ShownRows::Band(int row, const ResultRecords& records) const {
  if (row < 0 || row >= RowCount()) return 0;
  if (!bands_valid_) {
    bands_.assign(rows_.size(), 0);
    std::uint8_t band = 0;
    std::uint32_t previous_set = 0;
    bool first = true;
    for (std::size_t r = 0; r < rows_.size(); ++r) {
      const std::int32_t record = rows_[r];
      if (record >= 0 && static_cast<std::size_t>(record) < records.size()) {
        const std::uint32_t set = records.SetNumber(static_cast<std::size_t>(record));
        // Sets 1, 1, 2, 2 give bands 0, 0, 1, 1. Rows without a record leave previous_set alone,
        // so a set continuing after a blank row keeps its band.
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
