#include "results_session.h"

#include <algorithm>
#include <unordered_map>

namespace zwil {

void ResultsSession::SetRecords(ResultRecords records) {
  records_ = std::move(records);
  result_count_ = static_cast<std::int32_t>(records_.size());
  row_marks_.assign(records_.size(), 0);
  rows_.InvalidateBands();
}

void ResultsSession::StartSearch() {
  result_count_ = 0;
  shown_node_index_ = -1;
  row_marks_.clear();
}

bool ResultsSession::RemoveResultRecord(std::string_view name, std::string_view directory) {
  for (std::int32_t i = 0; i < result_count_; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (records_.Name(index) == name && records_.Directory(index) == directory) {
      RemoveRecords({index});
      return true;
    }
  }
  return false;
}

void ResultsSession::ClearShownRows() {
  rows_.SetRowCount(2);
  rows_.ClearDataRows();
  shown_row_count_ = 0;
}

void ResultsSession::ShowAllRecords() {
  rows_.ShowRecordRange(0, result_count_);
  shown_row_count_ = result_count_;
}

std::int32_t ResultsSession::RowRecordIndex(int row) const {
  const std::int32_t record = rows_.RowRecord(row);
  if (record < 0 || static_cast<std::size_t>(record) >= records_.size()) return -1;
  return record;
}

FileRef ResultsSession::RowFile(int row) const {
  const std::int32_t record = RowRecordIndex(row);
  if (record < 0) return {};
  const auto index = static_cast<std::size_t>(record);
  return {std::string(records_.Name(index)), std::string(records_.Directory(index))};
}

bool ResultsSession::IsRowMarked(int row) const {
  const auto index = static_cast<std::size_t>(row - 1);
  return row >= 1 && index < row_marks_.size() && row_marks_[index] != 0;
}

bool ResultsSession::CanMark(int row) const {
  // Only a row that holds a file can be marked.
  return row >= 1 && row <= result_count_ && row <= shown_row_count_ &&
         static_cast<std::size_t>(row - 1) < row_marks_.size();
}

void ResultsSession::UnmarkRow(int row) {
  const auto index = static_cast<std::size_t>(row - 1);
  if (row >= 1 && index < row_marks_.size()) row_marks_[index] = 0;
}

bool ResultsSession::ToggleRowMark(int row) {
  if (!CanMark(row)) return false;
  auto& mark = row_marks_[static_cast<std::size_t>(row - 1)];
  mark = mark != 0 ? 0 : 1;
  return true;
}

void ResultsSession::ClearRowMarks() {
  std::fill(row_marks_.begin(), row_marks_.end(), std::uint8_t{0});
}

void ResultsSession::InvertRowMarks() {
  for (int row = 1; row <= shown_row_count_; ++row) {
    if (CanMark(row) && RowRecordIndex(row) >= 0) ToggleRowMark(row);
  }
}

void ResultsSession::MarkAllButOne(KeepRule rule) {
  // The row each set keeps: the first listed unless a later row is strictly better.
  const auto better = [this, rule](std::size_t candidate, std::size_t kept) {
    switch (rule) {
      case KeepRule::Newest:
        return records_.LastWriteTime(candidate) > records_.LastWriteTime(kept);
      case KeepRule::Oldest:
        return records_.LastWriteTime(candidate) < records_.LastWriteTime(kept);
      case KeepRule::ShortestPath:
        return records_.Directory(candidate).size() + records_.Name(candidate).size() <
               records_.Directory(kept).size() + records_.Name(kept).size();
      case KeepRule::FirstListed:
        break;
    }
    return false;
  };
  std::unordered_map<std::uint32_t, int> kept_rows;
  for (int row = 1; row <= shown_row_count_; ++row) {
    const std::int32_t record = RowRecordIndex(row);
    if (!CanMark(row) || record < 0) continue;
    const std::uint32_t set = records_.SetNumber(static_cast<std::size_t>(record));
    const auto [kept, first] = kept_rows.try_emplace(set, row);
    if (!first && better(static_cast<std::size_t>(record),
                         static_cast<std::size_t>(RowRecordIndex(kept->second)))) {
      kept->second = row;
    }
  }
  for (int row = 1; row <= shown_row_count_; ++row) {
    const std::int32_t record = RowRecordIndex(row);
    if (!CanMark(row) || record < 0) continue;
    const std::uint32_t set = records_.SetNumber(static_cast<std::size_t>(record));
    row_marks_[static_cast<std::size_t>(row - 1)] = kept_rows.at(set) == row ? 0 : 1;
  }
}

std::vector<std::int32_t> ResultsSession::TreeNodeRecords() const {
  std::vector<std::int32_t> nodes;
  std::string previous;
  for (std::int32_t i = 0; i < result_count_; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (!nodes.empty() && records_.FoldedNameEquals(index, previous)) continue;
    previous = records_.FoldedName(index);
    nodes.push_back(i);
  }
  return nodes;
}

void ResultsSession::ShowSet(std::string_view key) {
  ClearRowMarks();
  shown_row_count_ = 0;
  std::int32_t first = 0;
  while (first < result_count_ &&
         !records_.FoldedNameEquals(static_cast<std::size_t>(first), key)) {
    ++first;
  }
  std::int32_t count = 0;
  while (first + count < result_count_ &&
         records_.FoldedNameEquals(static_cast<std::size_t>(first + count), key)) {
    ++count;
  }
  if (count == 0) {
    ClearShownRows();
    return;
  }
  rows_.ShowRecordRange(first, count);
  shown_row_count_ = count;
}

bool ResultsSession::ChooseNode(std::int32_t index, std::string key) {
  if (index == shown_node_index_) return false;
  shown_node_index_ = index;
  selected_set_key_ = std::move(key);
  return true;
}

}  // namespace zwil
