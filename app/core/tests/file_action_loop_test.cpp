// The file actions on the marked rows, in the list and in the tree, with fake file operations:
// the per-file questions and their answers, the close-up, the last-file question.
#include <gtest/gtest.h>

#include <deque>

#include "session_fixture.h"

namespace zwil::testing {
namespace {

// Five files of x.txt (set 1) and two of y.txt (set 2), in the engine's order.
std::vector<FileRow> SevenFiles() {
  return {{"/d1", "x.txt", 1}, {"/d2", "x.txt", 1}, {"/d3", "x.txt", 1}, {"/d4", "x.txt", 1},
          {"/d5", "x.txt", 1}, {"/d1", "y.txt", 2}, {"/d2", "y.txt", 2}};
}

class FileActionLoopTest : public ::testing::Test {
 protected:
  // Loads the files and shows them as the list view does, or, in the tree view, the set of
  // `key`.
  void Show(ResultView view, const std::vector<FileRow>& rows, const char* key = "x.txt") {
    view_ = view;
    session_.SetRecords(MakeRecords(rows));
    if (view == ResultView::List) {
      session_.ShowAllRecords();
    } else {
      session_.ChooseNode(0, key);
      session_.ShowSet(key);
    }
  }
  void Mark(const std::vector<int>& rows) {
    for (int row : rows) ASSERT_TRUE(session_.ToggleRowMark(row)) << row;
  }
  FileActionOutcome Run(FileAction action, bool guarded = false) {
    FileActionHooks hooks;
    hooks.operations = &operations_;
    hooks.confirm = [this](FileAction asked, const FileRef& file) {
      questions_.push_back(std::to_string(asked) + " " + file.directory + "/" + file.name);
      const std::int32_t answer = answers_.empty() ? kAnswerNo : answers_.front();
      if (answers_.size() > 1) answers_.pop_front();
      return answer;
    };
    if (guarded) {
      hooks.last_copy = [this](const std::vector<LastCopySet>& sets) {
        for (const LastCopySet& set : sets) {
          guarded_sets_.push_back(set.name + "#" + std::to_string(set.set_number));
        }
        return guard_answer_;
      };
    }
    return session_.RunFileAction(action, "/target", view_, hooks);
  }

  ResultsSession session_;
  ResultView view_ = ResultView::List;
  RecordingFileOperations operations_;
  std::deque<std::int32_t> answers_;  // the last one answers every further question
  std::vector<std::string> questions_;
  LastCopyAnswer guard_answer_ = LastCopyAnswer::GoOn;
  std::vector<std::string> guarded_sets_;
};

struct DeleteCase {
  const char* label;
  ResultView view;
  std::vector<int> marked;
  std::deque<std::int32_t> answers;
  std::vector<std::string> questions;  // the files asked about
  std::vector<std::string> deleted;
  std::vector<std::string> shown_after;
  std::int32_t result_count_after;
};

TEST_F(FileActionLoopTest, DeleteAsksPerFileAndEachViewTakesItsAnswers) {
  const std::vector<std::string> all_x = {"/d1/x.txt", "/d2/x.txt", "/d3/x.txt", "/d4/x.txt",
                                          "/d5/x.txt"};
  const std::vector<DeleteCase> cases = {
      {"list: yes, then no",
       ResultView::List,
       {1, 3},
       {kAnswerYes, kAnswerNo},
       {"/d2/x.txt", "/d4/x.txt"},
       {"/d2/x.txt"},
       {"/d1/x.txt", "/d3/x.txt", "/d4/x.txt", "/d5/x.txt", "/d1/y.txt", "/d2/y.txt"},
       6},
      {"list: yes to all asks once",
       ResultView::List,
       {0, 2, 6},
       {kAnswerYesToAll},
       {"/d1/x.txt"},
       {"/d1/x.txt", "/d3/x.txt", "/d2/y.txt"},
       {"/d2/x.txt", "/d4/x.txt", "/d5/x.txt", "/d1/y.txt"},
       4},
      // The list asks nothing more after a Cancel, and keeps every later row.
      {"list: no, then cancel",
       ResultView::List,
       {0, 2, 4},
       {kAnswerNo, kAnswerCancel, kAnswerYes},
       {"/d1/x.txt", "/d3/x.txt"},
       {},
       {"/d1/x.txt", "/d2/x.txt", "/d3/x.txt", "/d4/x.txt", "/d5/x.txt", "/d1/y.txt", "/d2/y.txt"},
       7},
      {"tree: yes, then cancel ends the loop",
       ResultView::Tree,
       {0, 1, 3},
       {kAnswerYes, kAnswerCancel, kAnswerYes},
       {"/d1/x.txt", "/d2/x.txt"},
       {"/d1/x.txt"},
       {"/d2/x.txt", "/d3/x.txt", "/d4/x.txt", "/d5/x.txt"},
       6},
      {"tree: no is asked again",
       ResultView::Tree,
       {1, 4},
       {kAnswerNo, kAnswerYes},
       {"/d2/x.txt", "/d5/x.txt"},
       {"/d5/x.txt"},
       {"/d1/x.txt", "/d2/x.txt", "/d3/x.txt", "/d4/x.txt"},
       6},
  };
  for (const DeleteCase& c : cases) {
    SCOPED_TRACE(c.label);
    session_ = ResultsSession();
    operations_.calls.clear();
    questions_.clear();
    Show(c.view, SevenFiles());
    Mark(c.marked);
    answers_ = c.answers;
    const FileActionOutcome outcome = Run(faDelete);
    EXPECT_FALSE(outcome.cancelled);
    std::vector<std::string> asked;
    for (const std::string& file : c.questions) asked.push_back("5 " + file);
    EXPECT_EQ(questions_, asked);
    std::vector<std::string> deleted;
    for (const std::string& file : c.deleted) deleted.push_back("delete " + file);
    EXPECT_EQ(operations_.calls, deleted);
    // The tree lists its set again from what remains.
    if (c.view == ResultView::Tree) session_.ShowSet("x.txt");
    EXPECT_EQ(ShownFiles(session_), c.shown_after);
    EXPECT_EQ(session_.ResultCount(), c.result_count_after);
    EXPECT_TRUE(MarkedRows(session_).empty());
    EXPECT_EQ(outcome.rows_removed, c.view == ResultView::List ? 7 - c.result_count_after : 0);
  }
}

// The close-up keeps a mark beside every row left, and a list emptied by it keeps one blank
// row that shows no file and takes no mark.
TEST_F(FileActionLoopTest, TheCloseUpLeavesAMarkPerRowAndABlankRowWhenEmptied) {
  const struct {
    std::vector<int> marked;
    int rows_after;
    int shown_after;
  } cases[] = {{{1, 3}, 5, 5}, {{0, 1, 2, 3, 4, 5, 6}, 1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows_after);
    session_ = ResultsSession();
    Show(ResultView::List, SevenFiles());
    Mark(c.marked);
    answers_ = {kAnswerYesToAll};
    EXPECT_EQ(Run(faDelete).rows_removed, static_cast<std::int32_t>(c.marked.size()));
    EXPECT_EQ(session_.Rows().RowCount(), c.rows_after);
    EXPECT_EQ(session_.ShownRowCount(), c.shown_after);
    EXPECT_EQ(session_.RowMarks(), std::vector<std::uint8_t>(c.rows_after, 0));
    if (c.shown_after == 0) {
      EXPECT_EQ(session_.Rows().RowRecord(0), ShownRows::kNoRecord);
      EXPECT_FALSE(session_.ToggleRowMark(0));
      EXPECT_TRUE(session_.RowFile(0).name.empty());
    }
  }
}

TEST_F(FileActionLoopTest, AFailedDeleteOrMoveKeepsItsFileListed) {
  for (const FileAction action : {faDelete, faMove, faTrash}) {
    for (const ResultView view : {ResultView::List, ResultView::Tree}) {
      SCOPED_TRACE(std::to_string(action) + (view == ResultView::List ? " list" : " tree"));
      session_ = ResultsSession();
      operations_.calls.clear();
      operations_.failing = {"/d2/x.txt"};
      Show(view, SevenFiles());
      Mark({1, 2});
      answers_ = {kAnswerYesToAll};
      Run(action);
      EXPECT_EQ(operations_.calls.size(), 2u);
      if (view == ResultView::Tree) session_.ShowSet("x.txt");
      const std::vector<std::string> shown = ShownFiles(session_);
      EXPECT_EQ(std::count(shown.begin(), shown.end(), "/d2/x.txt"), 1);
      EXPECT_EQ(std::count(shown.begin(), shown.end(), "/d3/x.txt"), 0);
      EXPECT_EQ(session_.ResultCount(), 6);
    }
  }
}

// The loaded records stay the files listed, in their order and with their sets, whatever took
// files away and in either view: a saved result holds them.
TEST_F(FileActionLoopTest, TheRecordsAreTheFilesStillListed) {
  for (const FileAction action : {faDelete, faMove, faTrash}) {
    for (const ResultView view : {ResultView::List, ResultView::Tree}) {
      SCOPED_TRACE(std::to_string(action) + (view == ResultView::List ? " list" : " tree"));
      session_ = ResultsSession();
      operations_.failing = {"/d4/x.txt"};
      Show(view, SevenFiles());
      Mark({1, 3, 4});  // d4 cannot go
      answers_ = {kAnswerYesToAll};
      Run(action);
      std::vector<std::string> records;
      for (std::int32_t i = 0; i < session_.ResultCount(); ++i) {
        const auto index = static_cast<std::size_t>(i);
        records.push_back(std::string(session_.Records().Directory(index)) + "/" +
                          std::string(session_.Records().Name(index)) + "#" +
                          std::to_string(session_.Records().SetNumber(index)));
      }
      EXPECT_EQ(records, std::vector<std::string>({"/d1/x.txt#1", "/d3/x.txt#1", "/d4/x.txt#1",
                                                   "/d1/y.txt#2", "/d2/y.txt#2"}));
      EXPECT_EQ(session_.Records().size(), 5u);
      if (view == ResultView::Tree) session_.ShowSet("x.txt");
      EXPECT_EQ(ShownFiles(session_),
                view == ResultView::List
                    ? std::vector<std::string>(
                          {"/d1/x.txt", "/d3/x.txt", "/d4/x.txt", "/d1/y.txt", "/d2/y.txt"})
                    : std::vector<std::string>({"/d1/x.txt", "/d3/x.txt", "/d4/x.txt"}));
    }
  }
}

TEST_F(FileActionLoopTest, TrashAsksLikeDeleteAndCallsTheTrash) {
  Show(ResultView::List, SevenFiles());
  Mark({0, 1});
  answers_ = {kAnswerYes, kAnswerNo};
  Run(faTrash);
  EXPECT_EQ(questions_, std::vector<std::string>({"8 /d1/x.txt", "8 /d2/x.txt"}));
  EXPECT_EQ(operations_.calls, std::vector<std::string>({"trash /d1/x.txt"}));
  EXPECT_EQ(session_.ResultCount(), 6);
}

TEST_F(FileActionLoopTest, CopiesAndShellVerbsKeepTheListsMarksAndTheTreeClearsThem) {
  for (const FileAction action : {faCopy, faOpen}) {
    for (const ResultView view : {ResultView::List, ResultView::Tree}) {
      session_ = ResultsSession();
      operations_.calls.clear();
      Show(view, SevenFiles());
      Mark({0, 2});
      Run(action, /*guarded=*/true);
      EXPECT_TRUE(questions_.empty());
      EXPECT_TRUE(guarded_sets_.empty());
      EXPECT_EQ(operations_.calls.size(), 2u);
      EXPECT_EQ(MarkedRows(session_),
                view == ResultView::List ? std::vector<int>({0, 2}) : std::vector<int>());
      EXPECT_EQ(session_.ResultCount(), 7);
    }
  }
}

// ---- The question about the last files of a set ----

TEST_F(FileActionLoopTest, MarkingAWholeSetAsksOnceNamingTheSetAndCancelDoesNothing) {
  for (const ResultView view : {ResultView::List, ResultView::Tree}) {
    session_ = ResultsSession();
    operations_.calls.clear();
    guarded_sets_.clear();
    Show(view, SevenFiles(), "y.txt");
    // The list marks y.txt's two files and one x.txt; the tree lists y.txt alone.
    Mark(view == ResultView::List ? std::vector<int>{0, 5, 6} : std::vector<int>{0, 1});
    const std::vector<int> marked = MarkedRows(session_);
    guard_answer_ = LastCopyAnswer::Cancel;
    answers_ = {kAnswerYesToAll};
    const FileActionOutcome outcome = Run(faDelete, /*guarded=*/true);
    EXPECT_TRUE(outcome.cancelled);
    EXPECT_EQ(guarded_sets_, std::vector<std::string>({"y.txt#2"}));
    EXPECT_TRUE(questions_.empty());
    EXPECT_TRUE(operations_.calls.empty());
    EXPECT_EQ(MarkedRows(session_), marked);
    EXPECT_EQ(session_.ResultCount(), 7);
  }
}

TEST_F(FileActionLoopTest, SkippingLeavesTheWholeSetsAloneAndActsOnTheOthers) {
  Show(ResultView::List, SevenFiles());
  Mark({0, 1, 5, 6});
  guard_answer_ = LastCopyAnswer::SkipSets;
  answers_ = {kAnswerYesToAll};
  Run(faDelete, /*guarded=*/true);
  EXPECT_EQ(guarded_sets_, std::vector<std::string>({"y.txt#2"}));
  EXPECT_EQ(operations_.calls, std::vector<std::string>({"delete /d1/x.txt", "delete /d2/x.txt"}));
  EXPECT_EQ(ShownFiles(session_), std::vector<std::string>({"/d3/x.txt", "/d4/x.txt", "/d5/x.txt",
                                                            "/d1/y.txt", "/d2/y.txt"}));
  EXPECT_TRUE(MarkedRows(session_).empty());
}

TEST_F(FileActionLoopTest, GoingOnMovesTheWholeSet) {
  Show(ResultView::List, SevenFiles());
  Mark({5, 6});
  guard_answer_ = LastCopyAnswer::GoOn;
  Run(faMove, /*guarded=*/true);
  EXPECT_EQ(guarded_sets_, std::vector<std::string>({"y.txt#2"}));
  EXPECT_EQ(operations_.calls,
            std::vector<std::string>({"move>/target /d1/y.txt", "move>/target /d2/y.txt"}));
  EXPECT_EQ(session_.ResultCount(), 5);
}

TEST_F(FileActionLoopTest, FilesGoneFromTheListAreNoCopies) {
  Show(ResultView::List, SevenFiles());
  Mark({0, 1, 2});
  answers_ = {kAnswerYesToAll};
  Run(faDelete, /*guarded=*/true);
  EXPECT_TRUE(guarded_sets_.empty());
  // Two of x.txt are left; marking both leaves none in its place.
  Mark({0, 1});
  guard_answer_ = LastCopyAnswer::Cancel;
  Run(faDelete, /*guarded=*/true);
  EXPECT_EQ(guarded_sets_, std::vector<std::string>({"x.txt#1"}));
}

// Same name, same size, different contents: the engine proves two sets, and the views keep
// them apart.
TEST_F(FileActionLoopTest, SetsOfOneNameStayApart) {
  const std::vector<FileRow> rows = {{"/a", "same.bin", 1, 4},
                                     {"/b", "same.bin", 1, 4},
                                     {"/c", "same.bin", 2, 4},
                                     {"/d", "same.bin", 2, 4}};
  Show(ResultView::Tree, rows, "same.bin");
  EXPECT_EQ(session_.TreeNodeRecords(), std::vector<std::int32_t>({0}));
  ASSERT_EQ(session_.ShownRowCount(), 4);
  std::vector<int> bands;
  for (int row = 0; row < 4; ++row) bands.push_back(session_.Rows().Band(row, session_.Records()));
  EXPECT_EQ(bands, std::vector<int>({0, 0, 1, 1}));
  // Marking the two files of the second set guards that set alone.
  Mark({2, 3});
  guard_answer_ = LastCopyAnswer::Cancel;
  Run(faDelete, /*guarded=*/true);
  EXPECT_EQ(guarded_sets_, std::vector<std::string>({"same.bin#2"}));
}

// A tree node outlives its files: whatever goes from the records under the nodes, or when the
// records are replaced, every node keeps the name it was built with.
TEST_F(FileActionLoopTest, TreeNodesKeepTheirNamesWhenTheirRecordsChange) {
  struct Case {
    const char* label;
    std::vector<int> deleted_rows;  // of the set x.txt; none: new records are loaded instead
  };
  for (const Case& change :
       {Case{"all but one file of the first node", {0, 1, 2, 3}},
        Case{"every file of the first node", {0, 1, 2, 3, 4}}, Case{"new records", {}}}) {
    SCOPED_TRACE(change.label);
    std::vector<FileRow> rows = SevenFiles();
    rows.push_back({"/d1", "Z.TXT", 3});
    rows.push_back({"/d2", "z.txt", 3});
    Show(ResultView::Tree, rows);
    session_.BuildTree();
    if (change.deleted_rows.empty()) {
      session_.SetRecords(MakeRecords({{"/e1", "q.txt", 1}, {"/e2", "q.txt", 1}}));
    } else {
      Mark(change.deleted_rows);
      answers_ = {kAnswerYesToAll};
      Run(faDelete);
      ASSERT_EQ(session_.ResultCount(), 9 - static_cast<int>(change.deleted_rows.size()));
    }
    std::vector<std::string> names;
    for (std::int32_t node = 0; node < session_.TreeNodeCount(); ++node) {
      names.push_back(session_.TreeNodeName(node));
    }
    EXPECT_EQ(names, std::vector<std::string>({"x.txt", "y.txt", "z.txt"}));
    EXPECT_EQ(session_.TreeNodeName(3), "");
  }
}

// After a search by bytes each set is a node: its text the first file's name and the number of
// files, its key the set's number. Deleting files from a set lists the rest under the same node,
// which keeps its text.
TEST_F(FileActionLoopTest, SetNodesListTheirSetUnderAnyName) {
  session_.SetTreeNodeKind(TreeNodeKind::Sets);
  const std::vector<FileRow> rows = {{"/a", "photo.jpg", 1, 4},
                                     {"/b", "copy of photo.jpg", 1, 4},
                                     {"/c", "IMG_1.JPG", 1, 4},
                                     {"/a", "notes.txt", 2, 9},
                                     {"/d", "photo.jpg", 2, 9}};
  Show(ResultView::Tree, rows, "2");
  session_.BuildTree();
  EXPECT_EQ(session_.TreeNodeRecords(), std::vector<std::int32_t>({0, 3}));
  const auto nodes = [this] {
    std::vector<std::string> texts;
    for (std::int32_t node = 0; node < session_.TreeNodeCount(); ++node) {
      texts.push_back(session_.TreeNodeName(node) + " | " + session_.TreeNodeKey(node));
    }
    return texts;
  };
  EXPECT_EQ(nodes(), std::vector<std::string>({"photo.jpg (3) | 1", "notes.txt (2) | 2"}));
  // The second set, though one of its files shares its name with the first set's.
  ASSERT_EQ(session_.ShownRowCount(), 2);
  EXPECT_EQ(session_.RowFile(1).directory, "/d");

  session_.ForgetShownNode();
  session_.ChooseNode(0, "1");
  session_.ShowSet("1");
  Mark({0});
  answers_ = {kAnswerYesToAll};
  Run(faDelete);
  session_.ShowSet(session_.SelectedSetKey());
  ASSERT_EQ(session_.ShownRowCount(), 2);
  EXPECT_EQ(session_.RowFile(0).name, "copy of photo.jpg");
  EXPECT_EQ(nodes(), std::vector<std::string>({"photo.jpg (3) | 1", "notes.txt (2) | 2"}));
  // A key that is no set's number lists nothing.
  session_.ShowSet("notes.txt");
  EXPECT_EQ(session_.ShownRowCount(), 0);
}

}  // namespace
}  // namespace zwil::testing
