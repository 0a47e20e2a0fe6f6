// The marking helpers: all files of each set but one, none, the others.
#include <gtest/gtest.h>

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

TEST(SetMarking, AllButOneKeepsTheFileTheRuleChoosesAndTheFirstListedOnATie) {
  const struct {
    KeepRule rule;
    std::vector<int> marked;
  } cases[] = {
      {KeepRule::Newest, {1, 3, 5}},
      {KeepRule::Oldest, {1, 2, 5}},
      {KeepRule::FirstListed, {2, 3, 5}},
      {KeepRule::ShortestPath, {2, 3, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.rule));
    ResultsSession session = ListOf(Files());
    session.ToggleRowMark(6);  // a mark the rule replaces
    session.MarkAllButOne(c.rule);
    EXPECT_EQ(MarkedRows(session), c.marked);
  }
}

TEST(SetMarking, WorksOnTheRowsShownOnly) {
  ResultsSession session;
  session.SetRecords(MakeRecords(Files()));
  session.ShowSet("t.txt");
  session.MarkAllButOne(KeepRule::Newest);
  EXPECT_EQ(MarkedRows(session), std::vector<int>({2}));
  session.InvertRowMarks();
  EXPECT_EQ(MarkedRows(session), std::vector<int>({1}));
  session.ClearRowMarks();
  EXPECT_TRUE(MarkedRows(session).empty());
}

TEST(SetMarking, InvertSkipsRowsWithoutAFile) {
  ResultsSession session = ListOf(Files());
  session.ToggleRowMark(2);
  session.InvertRowMarks();
  EXPECT_EQ(MarkedRows(session), std::vector<int>({1, 3, 4, 5, 6}));
  // An empty grid has nothing to mark.
  session.ClearShownRows();
  session.InvertRowMarks();
  session.MarkAllButOne(KeepRule::Oldest);
  EXPECT_EQ(std::count(session.RowMarks().begin(), session.RowMarks().end(), 1), 5);
}

}  // namespace
}  // namespace zwil::testing
