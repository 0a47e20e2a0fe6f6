// The marking helpers: all files of each set but one, none, the others.
#include <gtest/gtest.h>

#include <map>
#include <optional>

#include "session_fixture.h"

namespace zwil::testing {
namespace {

// Set 1: three files, the second newest and the third oldest, the first with the shortest
// path. Set 2: two files of one time (a tie). Set 3: one file left alone.
std::vector<FileRow> Files() {
  return {{"/a", "n.txt", 1, 1, 200},  {"/bb/cc", "n.txt", 1, 1, 900},
          {"/bb", "n.txt", 1, 1, 100}, {"/long/er", "t.txt", 2, 1, 500},
          {"/x", "t.txt", 2, 1, 500},  {"/only", "o.txt", 3, 1, 5}};
}

ResultsSession ListOf(const std::vector<FileRow>& rows) {
  ResultsSession session;
  session.SetRecords(MakeRecords(rows));
  session.ShowAllRecords();
  return session;
}

// The times of the files on the disk, by "<directory>/<name>"; a file not named has none that
// can be read.
FileTimeReader TimesOnDisk(std::map<std::string, std::int64_t> seconds) {
  return [seconds = std::move(seconds)](const FileRef& file) -> std::optional<FileTime> {
    const auto found = seconds.find(file.directory + "/" + file.name);
    if (found == seconds.end()) return std::nullopt;
    return FileTime{found->second, 0};
  };
}

// The times of Files() as the records hold them.
FileTimeReader TimesOf(const std::vector<FileRow>& rows) {
  std::map<std::string, std::int64_t> seconds;
  for (const FileRow& row : rows)
    seconds[std::string(row.directory) + "/" + row.name] =
        static_cast<std::int64_t>(row.last_write_time);
  return TimesOnDisk(std::move(seconds));
}

TEST(SetMarking, AllButOneKeepsTheFileTheRuleChoosesAndTheFirstListedOnATie) {
  const struct {
    KeepRule rule;
    std::vector<int> marked;
  } cases[] = {
      {KeepRule::Newest, {0, 2, 4}},
      {KeepRule::Oldest, {0, 1, 4}},
      {KeepRule::FirstListed, {1, 2, 4}},
      {KeepRule::ShortestPath, {1, 2, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    ResultsSession session = ListOf(Files());
    session.ToggleRowMark(5);  // a mark the rule replaces
    EXPECT_TRUE(session.MarkAllButOne(c.rule, TimesOf(Files())).undecided.empty());
    EXPECT_EQ(MarkedRows(session), c.marked);
  }
}

// A search by name reads no times: the records hold none, and the rule judges by the times the
// files have on the disk.
TEST(SetMarking, NewestAndOldestJudgeByTheTimesOnTheDiskNow) {
  const std::vector<FileRow> unread = {{"/b", "k.txt", 1},
                                       {"/cccc", "k.txt", 1},
                                       {"/e", "m.txt", 2},
                                       {"/f", "m.txt", 2},
                                       {"/g", "m.txt", 2}};
  const FileTimeReader times = TimesOnDisk({{"/b/k.txt", 910},
                                            {"/cccc/k.txt", 930},
                                            {"/e/m.txt", 950},
                                            {"/f/m.txt", 905},
                                            {"/g/m.txt", 905}});
  ResultsSession session = ListOf(unread);
  session.MarkAllButOne(KeepRule::Newest, times);
  EXPECT_EQ(MarkedRows(session), std::vector<int>({0, 3, 4}));
  session.MarkAllButOne(KeepRule::Oldest, times);
  EXPECT_EQ(MarkedRows(session), std::vector<int>({1, 2, 4}));
}

// A file whose time cannot be read is never kept by a guess: its set gets no mark at all and
// is named; a set of one listed file keeps it.
TEST(SetMarking, ASetWithATimeThatCannotBeReadStaysUnmarked) {
  const std::vector<FileRow> rows = {{"/a", "p.txt", 1}, {"/b", "p.txt", 1}, {"/c", "q.txt", 2},
                                     {"/d", "q.txt", 2}, {"/e", "r.txt", 3}, {"/f", "s.txt", 4},
                                     {"/g", "s.txt", 4}};
  for (const KeepRule rule : {KeepRule::Newest, KeepRule::Oldest}) {
    SCOPED_TRACE(static_cast<int>(rule));
    ResultsSession session = ListOf(rows);
    for (int row = 0; row < 7; ++row) session.ToggleRowMark(row);
    // /b/p.txt and /e/r.txt are gone; /f/s.txt is no file any more.
    const MarkingOutcome outcome = session.MarkAllButOne(
        rule, TimesOnDisk({{"/a/p.txt", 1}, {"/c/q.txt", 1}, {"/d/q.txt", 2}, {"/g/s.txt", 3}}));
    EXPECT_EQ(MarkedRows(session), std::vector<int>({rule == KeepRule::Newest ? 2 : 3}));
    ASSERT_EQ(outcome.undecided.size(), 2u);
    EXPECT_EQ(outcome.undecided[0].set_number, 1u);
    EXPECT_EQ(outcome.undecided[0].name, "p.txt");
    EXPECT_EQ(outcome.undecided[1].set_number, 4u);
  }
  // Without a way to read the times nothing is decided.
  ResultsSession session = ListOf(rows);
  EXPECT_EQ(session.MarkAllButOne(KeepRule::Newest).undecided.size(), 3u);
  EXPECT_TRUE(MarkedRows(session).empty());
  // The other rules need no times.
  EXPECT_TRUE(session.MarkAllButOne(KeepRule::FirstListed).undecided.empty());
  EXPECT_EQ(MarkedRows(session), std::vector<int>({1, 3, 6}));
}

TEST(SetMarking, WorksOnTheRowsShownOnly) {
  ResultsSession session;
  session.SetRecords(MakeRecords(Files()));
  session.ShowSet("t.txt");
  session.MarkAllButOne(KeepRule::Newest, TimesOf(Files()));
  EXPECT_EQ(MarkedRows(session), std::vector<int>({1}));
  session.InvertRowMarks();
  EXPECT_EQ(MarkedRows(session), std::vector<int>({0}));
  session.ClearRowMarks();
  EXPECT_TRUE(MarkedRows(session).empty());
}

TEST(SetMarking, InvertSkipsRowsWithoutAFile) {
  ResultsSession session = ListOf(Files());
  session.ToggleRowMark(1);
  session.InvertRowMarks();
  EXPECT_EQ(MarkedRows(session), std::vector<int>({0, 2, 3, 4, 5}));
  // An empty grid has nothing to mark: its marks went with its rows, and its blank row takes
  // none.
  session.ClearShownRows();
  session.InvertRowMarks();
  session.MarkAllButOne(KeepRule::Oldest);
  EXPECT_FALSE(session.ToggleRowMark(0));
  EXPECT_EQ(std::count(session.RowMarks().begin(), session.RowMarks().end(), 1), 0);
}

TEST(SetMarking, KeepingAFolderMarksTheOtherFilesOfTheSetsThatHaveOneThere) {
  // Files(): set 1 in /a, /bb/cc, /bb; set 2 in /long/er, /x; set 3 in /only.
  const struct {
    const char* folder;
    std::int32_t sets;
    std::vector<int> marked;  // row 5 starts marked
  } cases[] = {
      {"/bb", 1, {0, 5}},          // both files below /bb stay; set 2 keeps no mark, set 3 its own
      {"/bb/", 1, {0, 5}},         // a trailing separator names the same folder
      {"//bb/./cc", 1, {0, 2, 5}}, // empty and "." components count for nothing
      {"/b", 0, {5}},              // "/bb" is not below "/b": components, not text
      {"/long", 1, {4, 5}},
      {"/only", 1, {}},            // its one file stays, unmarked
      {"/", 3, {}},                // every file is below the root
      {"/elsewhere", 0, {5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    ResultsSession session = ListOf(Files());
    session.ToggleRowMark(5);
    EXPECT_EQ(session.MarkKeepingFolder(c.folder), c.sets);
    EXPECT_EQ(MarkedRows(session), c.marked);
  }
  // In the tree view only the rows shown count.
  ResultsSession tree;
  tree.SetRecords(MakeRecords(Files()));
  tree.ShowSet("t.txt");
  EXPECT_EQ(tree.MarkKeepingFolder("/x"), 1);
  EXPECT_EQ(MarkedRows(tree), std::vector<int>({0}));
}

}  // namespace
}  // namespace zwil::testing
