// The rows of the result grid as a string grid counts them: row 0 is the title row, rows 1 to
// RowCount() - 1 are data rows. A data row names the result record it shows, or none. Each row
// also knows its band: the sets it shows alternate between band 0 and band 1, so that one set
// stands apart from the next.
#pragma once

#include <cstdint>
#include <vector>

namespace zwil {

class ResultRecords;

class ShownRows {
 public:
  static constexpr std::int32_t kNoRecord = -1;

  int RowCount() const { return static_cast<int>(rows_.size()); }
  // Changing the row count keeps the rows that remain; new rows are empty. The title row always
  // stays.
  void SetRowCount(int count);
  // The record of data row `row`: kNoRecord for an empty row, the title row and rows outside.
  std::int32_t RowRecord(int row) const;
  // Lets data row `row` show `record` (kNoRecord empties it); nothing happens outside the rows.
  void SetRowRecord(int row, std::int32_t record);
  // Empties every data row.
  void ClearDataRows();
  // RowCount becomes count + 1 and data row r shows record first + r - 1.
  void ShowRecordRange(std::int32_t first, std::int32_t count);

  // The band (0 or 1) of data row `row`: it changes wherever the set number changes from one
  // row to the next, counted from row 1. Rows without a record keep the band of the row above.
  int Band(int row, const ResultRecords& records) const;
  // The records the rows name have changed: the bands are worked out again.
  void InvalidateBands() { bands_valid_ = false; }

 private:
  std::vector<std::int32_t> rows_ = {kNoRecord};
  mutable std::vector<std::uint8_t> bands_;  // made when first asked for after a change
  mutable bool bands_valid_ = false;
};

}  // namespace zwil
