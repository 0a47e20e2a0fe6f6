// The results of the last search as the window works them, without the window: the loaded
// records, the rows the grid shows with their marks, the tree's sets, and the file actions on
// the marked rows. TMainForm shows this state in its widgets and asks the user its questions
// through the hooks given here.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "file_action.h"
#include "file_operations.h"
#include "file_time.h"
#include "link_action.h"
#include "message_buttons.h"
#include "result_records.h"
#include "shown_rows.h"
#include "tree_nodes.h"

namespace zwil {

// Which view the grid belongs to: the list of all results, or the set chosen in the tree.
enum class ResultView { List, Tree };

// Answer codes of the per-file question (the message box's button results).
inline constexpr std::int32_t kAnswerYes = MessageButtonResult(MessageButton::Yes);
inline constexpr std::int32_t kAnswerNo = MessageButtonResult(MessageButton::No);
inline constexpr std::int32_t kAnswerCancel = MessageButtonResult(MessageButton::Cancel);
inline constexpr std::int32_t kAnswerYesToAll = MessageButtonResult(MessageButton::YesToAll);

// A set as the window names it to the user.
struct ListedSet {
  std::uint32_t set_number = 0;
  std::string name;  // the name of its first listed file
};

// A set of which an action would leave no file in its place.
using LastCopySet = ListedSet;

// The answer to the question about such sets.
enum class LastCopyAnswer { GoOn, SkipSets, Cancel };

// Asks about sets an action would treat otherwise than its other files.
using SetsQuestion = std::function<LastCopyAnswer(const std::vector<ListedSet>& sets)>;

struct FileActionHooks {
  FileOperations* operations = nullptr;
  // Asks before a file is deleted or put in the trash; gives one of the kAnswer* codes.
  std::function<std::int32_t(FileAction action, const FileRef& file)> confirm;
  // Asks before an action takes away the last files of sets; null lets every action run.
  SetsQuestion last_copy;
};

struct FileActionOutcome {
  bool cancelled = false;  // the question about the last files was cancelled: nothing was done
  std::int32_t rows_removed = 0;  // list rows dropped by the close-up
};

struct LinkActionHooks {
  CopyLinker* linker = nullptr;
  // Asks before `copy` is replaced by `kept`; gives one of the kAnswer* codes.
  std::function<std::int32_t(const FileRef& copy, const FileRef& kept)> confirm;
  // Asks about the sets whose files are all marked, of which the first file would be kept as it
  // is; null goes on.
  SetsQuestion all_marked;
};

struct LinkActionOutcome {
  bool cancelled = false;  // the question about the sets was cancelled: nothing was done
  std::int32_t replaced = 0;
  std::vector<LinkFailure> failures;  // in the order of the rows
};

// Which file of a set stays unmarked when all the others are marked. Ties go to the first
// listed.
enum class KeepRule { Newest, Oldest, FirstListed, ShortestPath };

// The modification time of a listed file as it is now on the disk; nullopt when it cannot be
// read.
using FileTimeReader = std::function<std::optional<FileTime>(const FileRef& file)>;

struct MarkingOutcome {
  // The sets of more than one listed file that the rule could not decide: no row of theirs is
  // marked.
  std::vector<ListedSet> undecided;
};

class ResultsSession {
 public:
  // ---- The records ----
  const ResultRecords& Records() const { return records_; }
  // A new result: ResultCount follows and every row is unmarked.
  void SetRecords(ResultRecords records);
  // A search starts: no record counts as loaded and no row can be marked.
  void StartSearch();
  // How many records count as loaded.
  std::int32_t ResultCount() const { return result_count_; }
  // Removes the first loaded record of directory/name; false when there is none. A row that
  // showed it is emptied; the others go on showing their files.
  bool RemoveResultRecord(std::string_view name, std::string_view directory);

  // ---- The grid's rows and their marks, counted from 0 ----
  ShownRows& Rows() { return rows_; }
  const ShownRows& Rows() const { return rows_; }
  // Rows 0 to ShownRowCount() - 1 show files.
  std::int32_t ShownRowCount() const { return rows_.ShownCount(); }
  // One entry per row: 1 for a marked row.
  const std::vector<std::uint8_t>& RowMarks() const { return rows_.Marks(); }
  // The grid emptied: no row shows a file.
  void ClearShownRows();
  // The list view: every loaded record, one row each.
  void ShowAllRecords();
  // The file of row `row`; empty texts for a row without a file.
  FileRef RowFile(int row) const;
  bool IsRowMarked(int row) const { return rows_.IsMarked(row); }
  // Flips the mark of a row that shows a file; false when nothing changed.
  bool ToggleRowMark(int row);
  void ClearRowMarks() { rows_.ClearMarks(); }
  void InvertRowMarks();
  // Marks every file of each set among the rows except the one `rule` keeps. Newest and Oldest
  // judge by the times `read_time` gives for the listed files now, not by the times the search
  // read (a search by name reads none): a set in which a time cannot be read (or without a
  // reader) is left with no row marked and is named in the outcome, since keeping any one of
  // its files would be a guess.
  MarkingOutcome MarkAllButOne(KeepRule rule, const FileTimeReader& read_time = {});
  // In each set with a file in `folder` or below it (by path components, links not followed),
  // marks every file that is not and unmarks those that are; the other sets keep their marks.
  // Gives the number of sets with a file there.
  std::int32_t MarkKeepingFolder(std::string_view folder);

  // ---- The tree ----
  // Whether the next tree has a node per folded name or a node per set (a search by bytes).
  void SetTreeNodeKind(TreeNodeKind kind) { tree_kind_ = kind; }
  TreeNodeKind TreeKind() const { return tree_kind_; }
  // The first record of each node: one per run of loaded records of the same folded name, or of
  // the same set.
  std::vector<std::int32_t> TreeNodeRecords() const;
  // The tree's nodes, built from the loaded records; a node keeps its name when its records go.
  void BuildTree() { tree_nodes_.Build(tree_kind_, TreeNodeRecords(), result_count_); }
  void ClearTree() { tree_nodes_.Clear(); }
  std::int32_t TreeNodeCount() const { return tree_nodes_.size(); }
  std::string TreeNodeName(std::int32_t node) const { return tree_nodes_.Name(records_, node); }
  std::string TreeNodeKey(std::int32_t node) const { return tree_nodes_.Key(records_, node); }
  // Lists the loaded records of the node whose key is `key` (their folded name, or their set's
  // number); the marks are cleared.
  void ShowSet(std::string_view key);
  // Chooses node `index` with `key`; false when it is the node already listed.
  bool ChooseNode(std::int32_t index, std::string key);
  void ForgetShownNode() { shown_node_index_ = -1; }
  const std::string& SelectedSetKey() const { return selected_set_key_; }
  std::int32_t ShownNodeIndex() const { return shown_node_index_; }

  // ---- The file actions ----
  // Runs `action` on every marked row of the grid in `view`, into `target` for a copy or a
  // move. The records of the files that went are removed in both views, so that the records
  // stay the files listed. The list drops their rows and keeps the others unmarked; the tree
  // clears the marks (its grid is listed again afterwards).
  FileActionOutcome RunFileAction(FileAction action, const std::string& target, ResultView view,
                                  const FileActionHooks& hooks);
  // The sets of which every file still listed is marked.
  std::vector<LastCopySet> SetsLeftWithoutCopy() const;
  // Replaces the copy of every marked row by the file its set keeps: the first file of the set,
  // in the order loaded, that no marked row shows, or in a set whose files are all marked, its
  // first file. The rows stay, since every path still names a file; after a hard link the row's
  // record describes the kept file. Every mark is cleared.
  LinkActionOutcome RunLinkAction(LinkKind kind, const LinkActionHooks& hooks);

 private:
  bool CanMark(int row) const;
  void UnmarkSets(const std::vector<LastCopySet>& sets);
  // Asks `ask` about `sets`, when there are any and a question is given; unmarks them when the
  // answer leaves them alone. False when the answer cancels the action.
  bool AskAboutSets(const std::vector<ListedSet>& sets, const SetsQuestion& ask);
  std::int32_t CloseUpRows();
  void RemoveRecords(std::vector<std::size_t> records);
  std::int32_t RowRecordIndex(int row) const;
  IdentifiedFile RecordFile(std::size_t record) const;
  void RefreshIdentity(std::size_t record, CopyLinker& linker);

  ResultRecords records_;
  std::int32_t result_count_ = 0;
  ShownRows rows_;
  std::string selected_set_key_;
  std::int32_t shown_node_index_ = -1;
  TreeNodeKind tree_kind_ = TreeNodeKind::Names;
  TreeNodes tree_nodes_;
};

}  // namespace zwil
