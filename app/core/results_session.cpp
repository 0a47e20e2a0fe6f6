/*
 * Turns the loaded records into the rows, marks and tree nodes a window shows. Marking works from
 * the grid: RowRecordIndex maps a row to its record and CanMark tells whether it may be marked, so
 * files that no row lists are left out. On the tree side, TreeNodeRecords picks the first record
 * of each run of equal keys, and ShowSet lists the run a key belongs to. StartSearch only sets
 * result_count_ to 0; the records stay until SetRecords replaces them.
 */
#include "results_session.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <unordered_map>
#include <unordered_set>

namespace zwil {
namespace {

// The next component of `path`, taken off its front; empty components and "." count for
// nothing. Empty at the end.
std::string_view NextComponent(std::string_view& path) {
  // "a//./b/" gives "a", then "b", then empty; ".." is taken as a component like others.
  while (!path.empty()) {
    const std::size_t end = path.find('/');
    const std::string_view part = path.substr(0, end);
    path = end == std::string_view::npos ? std::string_view() : path.substr(end + 1);
    if (!part.empty() && part != ".") return part;
  }
  return {};
}

// Compares whole components: /data/pics/old is in /data/pics, but /data/pics2 is not. A folder
// without components, such as "/", holds every directory.
bool IsInFolder(std::string_view directory, std::string_view folder) {
  for (;;) {
    const std::string_view part = NextComponent(folder);
    if (part.empty()) return true;
    if (NextComponent(directory) != part) return false;
  }
}

}  // namespace

void ResultsSession::SetRecords(ResultRecords records) {
  // Must come before the move: it is handed the outgoing records, from which the tree's nodes can
  // still take their names.
  tree_nodes_.KeepNames(records_);
  records_ = std::move(records);
  result_count_ = static_cast<std::int32_t>(records_.size());
  rows_.ClearMarks();
  rows_.InvalidateBands();
}

void ResultsSession::StartSearch() {
  result_count_ = 0;
  shown_node_index_ = -1;
  rows_.ClearMarks();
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
  rows_.ShowNothing();
}

void ResultsSession::ShowAllRecords() {
  rows_.ShowRecordRange(0, result_count_);
}

// An index past the end of the records gives -1 too, so callers need only test the sign.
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

// The result_count_ test blocks marking between StartSearch and SetRecords, when rows may still be
// listed.
bool ResultsSession::CanMark(int row) const {
  // Only a row that holds a file can be marked.
  return row >= 0 && row < result_count_ && row < rows_.ShownCount();
}

bool ResultsSession::ToggleRowMark(int row) {
  if (!CanMark(row)) return false;
  rows_.SetMark(row, !rows_.IsMarked(row));
  return true;
}

void ResultsSession::InvertRowMarks() {
  for (int row = 0; row < rows_.ShownCount(); ++row) {
    // ToggleRowMark does not look at the record, so a row emptied by a removal is passed over
    // here.
    if (CanMark(row) && RowRecordIndex(row) >= 0) ToggleRowMark(row);
  }
}

// Works in two passes, since a later row can still displace the one kept or leave its set
// undecided: the first settles each set, the second overwrites the marks.
MarkingOutcome ResultsSession::MarkAllButOne(KeepRule rule, const FileTimeReader& read_time) {
  const bool by_time = rule == KeepRule::Newest || rule == KeepRule::Oldest;
  // The rows that show files, with the time each has now where the rule asks for times.
  struct Row {
    int row;
    std::size_t record;
    std::uint32_t set;
    std::optional<FileTime> time;
  };
  std::vector<Row> rows;
  for (int row = 0; row < rows_.ShownCount(); ++row) {
    const std::int32_t record = RowRecordIndex(row);
    if (!CanMark(row) || record < 0) continue;
    const auto index = static_cast<std::size_t>(record);
    std::optional<FileTime> time;
    if (by_time && read_time) time = read_time(RowFile(row));
    rows.push_back({row, index, records_.SetNumber(index), time});
  }
  // The row each set keeps: the first listed unless a later row is strictly better.
  const auto better = [this, rule](const Row& candidate, const Row& kept) {
    switch (rule) {
      case KeepRule::Newest:
        // Both times are present here: a set with a missing one is skipped before `better` runs.
        return *candidate.time > *kept.time;
      case KeepRule::Oldest:
        return *candidate.time < *kept.time;
      case KeepRule::ShortestPath:
        return records_.Directory(candidate.record).size() +
                   records_.Name(candidate.record).size() <
               records_.Directory(kept.record).size() + records_.Name(kept.record).size();
      case KeepRule::FirstListed:
        break;
    }
    return false;
  };
  struct SetState {
    const Row* kept = nullptr;
    int rows = 0;
    bool undecided = false;  // a time the rule needs could not be read
    bool named = false;      // in the outcome already
  };
  std::unordered_map<std::uint32_t, SetState> sets;
  MarkingOutcome outcome;
  for (const Row& row : rows) {
    SetState& set = sets[row.set];
    ++set.rows;
    if (by_time && !row.time) set.undecided = true;
    if (set.undecided) continue;
    // With Newest and times 5, 9, 9 the second row displaces the first and stays, as the third is
    // no newer; the first and third get marked. `kept` points into `rows`, which must not grow
    // from here on.
    if (set.kept == nullptr || better(row, *set.kept)) set.kept = &row;
  }
  for (const Row& row : rows) {
    SetState& set = sets.at(row.set);
    if (set.undecided && set.rows > 1 && !set.named) {
      outcome.undecided.push_back({row.set, std::string(records_.Name(row.record))});
      set.named = true;
    }
    const bool keep = set.undecided || set.kept == &row;
    rows_.SetMark(row.row, !keep);
  }
  return outcome;
}

std::int32_t ResultsSession::MarkKeepingFolder(std::string_view folder) {
  std::unordered_set<std::uint32_t> sets;  // those with a file in the folder
  for (int row = 0; row < rows_.ShownCount(); ++row) {
    const std::int32_t record = RowRecordIndex(row);
    if (!CanMark(row) || record < 0) continue;
    const auto index = static_cast<std::size_t>(record);
    if (IsInFolder(records_.Directory(index), folder)) sets.insert(records_.SetNumber(index));
  }
  // Needs the first pass complete, since a set's file in the folder may be listed after its
  // others. Each set found has a row in the folder, so at least one of its rows ends unmarked.
  for (int row = 0; row < rows_.ShownCount(); ++row) {
    const std::int32_t record = RowRecordIndex(row);
    if (!CanMark(row) || record < 0) continue;
    const auto index = static_cast<std::size_t>(record);
    if (sets.count(records_.SetNumber(index)) != 0)
      rows_.SetMark(row, !IsInFolder(records_.Directory(index), folder));
  }
  return static_cast<std::int32_t>(sets.size());
}

std::vector<std::int32_t> ResultsSession::TreeNodeRecords() const {
  std::vector<std::int32_t> nodes;
  std::string previous;
  for (std::int32_t i = 0; i < result_count_; ++i) {
    const auto index = static_cast<std::size_t>(i);
    if (tree_kind_ == TreeNodeKind::Sets) {
      if (nodes.empty() || records_.SetNumber(index) != records_.SetNumber(index - 1)) {
        nodes.push_back(i);
      }
      continue;
    }
    // Only neighbouring records are joined: "A.txt", "a.TXT", "b.txt" give nodes 0 and 2, and a
    // name that returns after another one starts a new node.
    if (!nodes.empty() && records_.FoldedNameEquals(index, previous)) continue;
    previous = records_.FoldedName(index);
    nodes.push_back(i);
  }
  return nodes;
}

void ResultsSession::ShowSet(std::string_view key) {
  // A set's key is its number; a key that is no number picks no record.
  std::uint32_t set = 0;
  if (tree_kind_ == TreeNodeKind::Sets) {
    const auto [end, error] = std::from_chars(key.data(), key.data() + key.size(), set);
    // from_chars stops at the first non-digit, so "12x" reads as 12 and is refused because the
    // key's end was not reached. Set numbers start at 1, so 0 matches no record.
    if (error != std::errc{} || end != key.data() + key.size()) set = 0;
  }
  const auto has_key = [&](std::int32_t i) {
    const auto index = static_cast<std::size_t>(i);
    return tree_kind_ == TreeNodeKind::Names ? records_.FoldedNameEquals(index, key)
                                             : records_.SetNumber(index) == set;
  };
  std::int32_t first = 0;
  while (first < result_count_ && !has_key(first)) ++first;
  // For set numbers 1, 1, 2, 2, 2, 3 and the key "2", `first` is 2 and `count` 3. The rows take
  // one contiguous range, so only the first run is listed.
  std::int32_t count = 0;
  while (first + count < result_count_ && has_key(first + count)) ++count;
  if (count == 0) {
    ClearShownRows();
    return;
  }
  rows_.ShowRecordRange(first, count);
}

bool ResultsSession::ChooseNode(std::int32_t index, std::string key) {
  // The index alone decides: the same index with another key is turned down and the old key stays,
  // until ForgetShownNode or StartSearch resets the index to -1.
  if (index == shown_node_index_) return false;
  shown_node_index_ = index;
  selected_set_key_ = std::move(key);
  return true;
}

}  // namespace zwil
