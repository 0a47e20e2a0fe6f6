// The engine object, its answers without an engine, and the result cursor.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <thread>

#include "support/engine_fixture.h"

namespace zwil::testing {
namespace {

// Sets every byte of the record, padding included, so that Untouched can later tell a record the
// engine wrote to from one it left alone.
DuplicatedFileInfo Filled(unsigned char byte) {
  DuplicatedFileInfo record;
  std::memset(&record, byte, sizeof record);
  return record;
}

// Compares raw bytes instead of fields, so a stray write shows even where it falls in padding.
// With byte 0 it checks for an all-zero record.
bool Untouched(const DuplicatedFileInfo& record, unsigned char byte) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  for (std::size_t i = 0; i < sizeof record; ++i) {
    if (bytes[i] != byte) return false;
  }
  return true;
}

TEST(EngineWithoutObject, ControlFunctionsSayNoEngineAndQueriesGiveZero) {
  // Whether or not an engine exists by now, creating one first means the destroy below has
  // something to destroy. From there on no engine is left.
  ASSERT_EQ(ZwilCreateObj(), 0);
  ASSERT_EQ(ZwilDestroyObj(), 0);

  EXPECT_EQ(ZwilDestroyObj(), ERR_NO_ENGINE);
  EXPECT_EQ(ZwilStartFileSearching(), ERR_NO_ENGINE);
  EXPECT_EQ(ZwilAddSearchDirectory("/tmp"), ERR_NO_ENGINE);
  EXPECT_EQ(ZwilAddSearchExtension("txt"), ERR_NO_ENGINE);
  EXPECT_EQ(ZwilClearSearchExtension(), ERR_NO_ENGINE);
  EXPECT_EQ(ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, nullptr), ERR_NO_ENGINE);
  EXPECT_EQ(ZwilAbortFileSearching(), ERR_NO_ENGINE);

  EXPECT_EQ(ZwilIsActive(), 0);
  EXPECT_EQ(ZwilIsSearching(), 0);
  EXPECT_EQ(ZwilSetExtensionSearchType(2), 0);
  EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), 0);
  DuplicatedFileInfo record = Filled(0xAB);
  SearchInfo info;
  std::memset(&info, 0xAB, sizeof info);
  EXPECT_EQ(ZwilGetFirstDuplicatedFileInfo(&record), 0);
  EXPECT_EQ(ZwilGetNextDuplicatedFileInfo(&record), 0);
  EXPECT_EQ(ZwilGetCurrentSearchResult(&record), 0);
  EXPECT_EQ(ZwilGetCurrentSearchInfo(&info), 0);
  // The 0 returned by the record queries is therefore no sign that a record was delivered: the
  // fill is still in place.
  EXPECT_TRUE(Untouched(record, 0xAB));
  EXPECT_EQ(reinterpret_cast<unsigned char*>(&info)[0], 0xAB);
}

using EngineLifecycle = EngineTest;

// Were the open search reset, root "a" would be lost and b/x.txt would have no partner, giving 0
// records instead of 2. The differing contents do not matter, since only names are matched.
TEST_F(EngineLifecycle, SecondCreateKeepsTheEngineAsItIs) {
  tree_.File("a/x.txt", "1");
  tree_.File("b/x.txt", "2");
  ASSERT_EQ(ZwilStartFileSearching(), 0);
  ASSERT_EQ(ZwilAddSearchDirectory(tree_.Path("a").c_str()), 0);
  EXPECT_EQ(ZwilCreateObj(), 0);  // must not reset the open search
  ASSERT_EQ(ZwilAddSearchDirectory(tree_.Path("b").c_str()), 0);
  ASSERT_EQ(ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, nullptr), 0);
  ASSERT_TRUE(WaitForSearchEnd());
  EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), 2);
}

TEST_F(EngineLifecycle, NewEngineIsIdleWithZeroRecords) {
  EXPECT_EQ(ZwilIsActive(), 0);
  EXPECT_EQ(ZwilIsSearching(), 0);
  EXPECT_EQ(ZwilAbortFileSearching(), -1);
  // The fill shows that the zeros come from the engine: without an engine the same call also
  // returns 0 but leaves the 0xAB bytes standing.
  DuplicatedFileInfo record = Filled(0xAB);
  ASSERT_EQ(ZwilGetCurrentSearchResult(&record), 0);
  EXPECT_TRUE(Untouched(record, 0));
  SearchInfo info = CurrentProgress();
  EXPECT_EQ(info.FileCount, 0u);
  EXPECT_EQ(info.SearchPath[0], '\0');
}

TEST_F(EngineLifecycle, OpenSearchStaysOpenUntilARunEnds) {
  ASSERT_EQ(ZwilStartFileSearching(), 0);
  // Opening alone raises the searching flag. The active flag stays down, as no search thread has
  // been started yet.
  EXPECT_EQ(ZwilIsSearching(), 1);
  EXPECT_EQ(ZwilIsActive(), 0);
  // Conditions may still be set between opening and starting.
  EXPECT_EQ(ZwilAddSearchExtension("txt"), 0);
  // No roots: the thread ends at once and both flags fall.
  ASSERT_EQ(ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, nullptr), 0);
  // The search runs on its own thread, so the flags and the record count may be checked only after
  // it has ended.
  ASSERT_TRUE(WaitForSearchEnd());
  EXPECT_EQ(ZwilIsActive(), 0);
  EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), 0);
}

// With no thread to end the search, the failing call itself must take the searching flag down.
// Otherwise a caller that polls ZwilIsSearching until it falls would wait for ever.
TEST_F(EngineLifecycle, FailedThreadStartClosesTheSearch) {
  ASSERT_EQ(ZwilStartFileSearching(), 0);
  SearchEngine::FailNextThreadStartForTesting();
  EXPECT_EQ(ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, nullptr), -1);
  EXPECT_EQ(ZwilIsActive(), 0);
  EXPECT_EQ(ZwilIsSearching(), 0);
  // The engine is usable afterwards.
  EXPECT_EQ(ZwilStartFileSearching(), 0);
}

TEST_F(EngineLifecycle, CursorHandsOutEachRecordOnceUntilRewound) {
  tree_.File("a/x.txt");
  tree_.File("b/x.txt");
  const auto records = RunSearch({.Roots = {tree_.Path("a"), tree_.Path("b")},
                                  .Kind = ZWIL_KIND_AFTER_WALK,
                                  .Mode = ZWIL_MATCH_NAME});
  ASSERT_EQ(records.size(), 2u);

  DuplicatedFileInfo record = Filled(0xAB);
  // RunSearch has already read the records through this same cursor, which is why the first
  // request here finds nothing.
  EXPECT_EQ(ZwilGetNextDuplicatedFileInfo(&record), -1);  // already at the end
  EXPECT_TRUE(Untouched(record, 0xAB));
  // Rewinds the cursor and hands out the first record in one call, so the next call gives the
  // second record, not the first again.
  ASSERT_EQ(ZwilGetFirstDuplicatedFileInfo(&record), 0);
  EXPECT_STREQ(record.Directory, tree_.Path("a").c_str());
  ASSERT_EQ(ZwilGetNextDuplicatedFileInfo(&record), 0);
  EXPECT_STREQ(record.Directory, tree_.Path("b").c_str());
  // The record still holds the data of "b", so it is filled anew, with another value, before
  // checking that a failed call writes nothing.
  record = Filled(0xCD);
  EXPECT_EQ(ZwilGetNextDuplicatedFileInfo(&record), -1);
  // Asking again past the end must give -1 again: the cursor does not wrap round to the first
  // record.
  EXPECT_EQ(ZwilGetNextDuplicatedFileInfo(&record), -1);
  EXPECT_TRUE(Untouched(record, 0xCD));
}

TEST_F(EngineLifecycle, EmptyResultSetLeavesTheBufferUntouched) {
  tree_.File("only.txt");
  EXPECT_TRUE(RunSearch({.Roots = {tree_.Root()}}).empty());
  DuplicatedFileInfo record = Filled(0xAB);
  // Rewinding succeeds even when there is nothing to hand out, so a caller cannot take this 0 for
  // a record. Only the following call reports the end with -1.
  EXPECT_EQ(ZwilGetFirstDuplicatedFileInfo(&record), 0);
  EXPECT_EQ(ZwilGetNextDuplicatedFileInfo(&record), -1);
  EXPECT_TRUE(Untouched(record, 0xAB));
}

TEST_F(EngineLifecycle, RunWithoutReopeningMeetsEveryFileAgain) {
  // Each search is meant to be opened anew; a second run of the same open search still holds
  // the first run's files, so each file pairs with its earlier self.
  tree_.File("one.txt");
  StartSearch({.Roots = {tree_.Root()}});
  ASSERT_TRUE(WaitForSearchEnd());
  EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), 0);
  ASSERT_EQ(ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, nullptr), 0);
  ASSERT_TRUE(WaitForSearchEnd());
  EXPECT_EQ(ZwilGetDuplicatedFileInfoSize(), 2);
  // The progress count runs on as well: one file met in two runs counts as 2.
  EXPECT_EQ(CurrentProgress().FileCount, 2u);
}

TEST_F(EngineLifecycle, OpeningASearchReleasesTheDirectoryPathsOfTheLastOne) {
  for (int d = 0; d < 5; ++d) tree_.File("d" + std::to_string(d) + "/x.txt");
  // An engine of the test's own, since its count of stored directories is read from the object
  // itself. It lives through all the rounds, because the paths to be released are those of the
  // round before.
  SearchEngine engine;
  for (int round = 0; round < 3; ++round) {
    engine.StartFileSearching();
    engine.AddSearchDirectory(tree_.Root().c_str());
    ASSERT_TRUE(engine.ExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, nullptr));
    while (engine.IsSearching()) std::this_thread::yield();
    // The five directories with a file; the root holds none, so its path is not kept.
    EXPECT_EQ(engine.StoredDirectoryCount(), 5u) << "round " << round;
  }
}

}  // namespace
}  // namespace zwil::testing
