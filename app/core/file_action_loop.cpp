// The file actions on the marked rows: one loop for both views. The views differ in three
// places only: the list keeps asking nothing after a Cancel but goes on through the rows
// (unmarking them), the tree stops at a Cancel; the list unmarks each row whose file stays and
// closes up over the rows still marked, the tree lists its set again. Both remove the records of
// the files that went.
#include <algorithm>
#include <map>
#include <optional>

#include "results_session.h"

namespace zwil {

std::vector<LastCopySet> ResultsSession::SetsLeftWithoutCopy() const {
  // Per set among the rows that show files: whether a row of it stays unmarked.
  std::map<std::uint32_t, std::pair<bool, int>> sets;  // set -> (a copy stays, first row)
  for (int row = 0; row < rows_.ShownCount(); ++row) {
    const std::int32_t record = RowRecordIndex(row);
    if (record < 0 || records_.Name(static_cast<std::size_t>(record)).empty()) continue;
    const std::uint32_t set = records_.SetNumber(static_cast<std::size_t>(record));
    auto [entry, first] = sets.try_emplace(set, false, row);
    if (!IsRowMarked(row)) entry->second.first = true;
  }
  std::vector<LastCopySet> left;
  for (const auto& [set, state] : sets) {
    if (state.first) continue;
    const auto record = static_cast<std::size_t>(RowRecordIndex(state.second));
    left.push_back({set, std::string(records_.Name(record))});
  }
  return left;
}

void ResultsSession::UnmarkSets(const std::vector<LastCopySet>& sets) {
  for (int row = 0; row < rows_.ShownCount(); ++row) {
    const std::int32_t record = RowRecordIndex(row);
    if (record < 0) continue;
    const std::uint32_t set = records_.SetNumber(static_cast<std::size_t>(record));
    if (std::any_of(sets.begin(), sets.end(),
                    [set](const LastCopySet& s) { return s.set_number == set; })) {
      rows_.SetMark(row, false);
    }
  }
}

bool ResultsSession::AskAboutSets(const std::vector<ListedSet>& sets, const SetsQuestion& ask) {
  if (sets.empty() || !ask) return true;
  switch (ask(sets)) {
    case LastCopyAnswer::Cancel:
      return false;
    case LastCopyAnswer::SkipSets:
      UnmarkSets(sets);
      break;
    case LastCopyAnswer::GoOn:
      break;
  }
  return true;
}

FileActionOutcome ResultsSession::RunFileAction(FileAction action, const std::string& target,
                                                ResultView view, const FileActionHooks& hooks) {
  FileActionOutcome outcome;
  if (TakesFileAway(action) && hooks.last_copy &&
      !AskAboutSets(SetsLeftWithoutCopy(), hooks.last_copy)) {
    outcome.cancelled = true;
    return outcome;
  }

  const bool list = view == ResultView::List;
  FileOperations& operations = *hooks.operations;
  std::optional<std::int32_t> answer;  // the last answer of this run
  // The tree removes the records of the files that went once all rows are done, so that every
  // row keeps its record while the questions are open.
  std::vector<std::size_t> gone_records;
  for (int row = 0; row < rows_.ShownCount(); ++row) {
    if (!IsRowMarked(row)) continue;
    const FileRef file = RowFile(row);
    if (file.name.empty()) {
      if (list) rows_.SetMark(row, false);
      continue;
    }
    bool gone = false;
    if (AsksPerFile(action)) {
      const bool ask = answer != kAnswerYesToAll && !(list && answer == kAnswerCancel);
      if (ask) answer = hooks.confirm(action, file);
      if (!list && answer == kAnswerCancel) break;
      if (answer == kAnswerYes || answer == kAnswerYesToAll) {
        gone = action == faTrash ? operations.Trash(file) : operations.Delete(file);
      }
    } else if (action == faCopy) {
      operations.Copy(file, target);
    } else if (action == faMove) {
      gone = operations.Move(file, target);
    } else if (IsShellVerb(action)) {
      operations.ShellExecute(file, action);
    }
    if (!TakesFileAway(action)) continue;
    if (gone && !list) gone_records.push_back(static_cast<std::size_t>(RowRecordIndex(row)));
    if (!gone && list) rows_.SetMark(row, false);
  }

  if (list) {
    if (TakesFileAway(action)) outcome.rows_removed = CloseUpRows();
  } else {
    RemoveRecords(std::move(gone_records));
    ClearRowMarks();
  }
  return outcome;
}

std::int32_t ResultsSession::CloseUpRows() {
  // The marked rows are dropped with their records, and the others move up in their order: the
  // loaded records stay the files listed, which is what a saved result holds.
  const std::int32_t shown = rows_.ShownCount();
  std::vector<std::size_t> gone_records;
  for (const std::int32_t record : rows_.DropMarkedRows())
    gone_records.push_back(static_cast<std::size_t>(record));
  RemoveRecords(std::move(gone_records));
  return shown - rows_.ShownCount();
}

void ResultsSession::RemoveRecords(std::vector<std::size_t> records) {
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  std::erase_if(records,
                [this](std::size_t i) { return i >= static_cast<std::size_t>(result_count_); });
  if (records.empty()) return;
  result_count_ -= static_cast<std::int32_t>(records.size());
  // The rows keep showing their files: a row of a removed record is emptied, the others follow
  // their records as those close up.
  for (int row = 0; row < rows_.RowCount(); ++row) {
    const std::int32_t record = rows_.RowRecord(row);
    if (record < 0) continue;
    const auto index = static_cast<std::size_t>(record);
    const auto before = std::lower_bound(records.begin(), records.end(), index);
    const bool removed = before != records.end() && *before == index;
    rows_.SetRowRecord(row, removed ? ShownRows::kNoRecord
                                    : record - static_cast<std::int32_t>(before - records.begin()));
  }
  tree_nodes_.KeepNames(records_);
  records_.Erase(std::move(records));
}

}  // namespace zwil
