// The rows of the result grid, counted from 0, without the title row (that is the view's). A
// row names the result record it shows, or none, and carries its mark. The first ShownCount()
// rows are those that show files: only they are painted with marks and acted on. Each row also
// knows its band: the sets it shows alternate between band 0 and band 1, so that one set stands
// apart from the next.
#pragma once

#include <cstdint>
#include <vector>

namespace zwil {

class ResultRecords;

class ShownRows {
 public:
  static constexpr std::int32_t kNoRecord = -1;

  int RowCount() const { return static_cast<int>(rows_.size()); }
  // How many rows, from row 0, show files.
  int ShownCount() const { return shown_count_; }

  // The grid empty: one blank row, no file shown, no mark.
  void ShowNothing();
  // `count` rows, row r showing record first + r, all unmarked; they all show files.
  void ShowRecordRange(std::int32_t first, std::int32_t count);

  // The record of row `row`: kNoRecord for an empty row and rows outside.
  std::int32_t RowRecord(int row) const;
  // Lets row `row` show `record` (kNoRecord empties it); nothing happens outside the rows.
  void SetRowRecord(int row, std::int32_t record);

  // Drops the marked rows among those that show files; the others move up in their order and
  // lose their marks. An emptied grid keeps one blank row. Gives the records of the rows
  // dropped.
  std::vector<std::int32_t> DropMarkedRows();

  // A row outside the rows counts as unmarked.
  bool IsMarked(int row) const;
  // Sets the mark of row `row`; nothing happens outside the rows.
  void SetMark(int row, bool marked);
  void ClearMarks();
  // One entry per row: 1 for a marked row.
  const std::vector<std::uint8_t>& Marks() const { return marks_; }

  // The band (0 or 1) of row `row`: it changes wherever the set number changes from one row to
  // the next, counted from row 0. Rows without a record keep the band of the row above.
  int Band(int row, const ResultRecords& records) const;
  // The records the rows name have changed: the bands are worked out again.
  void InvalidateBands() { bands_valid_ = false; }

 private:
  std::vector<std::int32_t> rows_ = {kNoRecord};
  std::vector<std::uint8_t> marks_ = {0};  // beside rows_, one per row
  int shown_count_ = 0;
  mutable std::vector<std::uint8_t> bands_;  // made when first asked for after a change
  mutable bool bands_valid_ = false;
};

}  // namespace zwil
