// The minimum size: smaller files are counted and left out, under every criterion.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/engine_fixture.h"
#include "support/fake_file_system.h"

namespace zwil::testing {
namespace {

using MinimumSize = EngineTest;

// The answers the callback got, kept at namespace scope because a plain function pointer can carry
// no state; the test reads them once the search is over.
std::int32_t minimumInCallback = 0;
std::int32_t execInCallback = 0;
// Runs while its own search is still going on, so both calls below meet a busy engine.
std::int32_t TryControlsWhileBusy(std::int32_t, DuplicatedFileInfo*, SearchInfo*) {
  minimumInCallback = zwil_set_minimum_size(1);
  execInCallback = zwil_exec_search(1, ZWIL_MATCH_BYTES, 0, nullptr);
  return 0;
}

TEST_F(MinimumSize, LeavesOutSmallerFilesUnderEveryCriterion) {
  FakeFileSystem fs;
  // Both directories hold the same four files, so each name forms one pair under every criterion
  // and only the minimum decides which pairs remain.
  for (const char* directory : {"/m/a/", "/m/b/"}) {
    fs.AddFile(std::string(directory) + "empty", "");
    fs.AddFile(std::string(directory) + "one", "1");
    fs.AddFile(std::string(directory) + "five", "12345");
    fs.AddFile(std::string(directory) + "ten", "0123456789");
  }
  // The minimum itself is still let in: 5 keeps "five", 10 keeps "ten" and 11 keeps nothing. The
  // expected order differs by mode: by name under ZWIL_MATCH_NAME, by size under ZWIL_MATCH_BYTES.
  const struct {
    std::int64_t minimum;
    std::int32_t mode;
    std::vector<std::string> names;  // the first file of each set, in the list's order
  } cases[] = {
      {0, ZWIL_MATCH_NAME, {"empty", "five", "one", "ten"}},
      {1, ZWIL_MATCH_NAME, {"five", "one", "ten"}},
      {5, ZWIL_MATCH_SIZE, {"five", "ten"}},
      {10, ZWIL_MATCH_CONTENT, {"ten"}},
      {11, ZWIL_MATCH_NAME, {}},
      {0, ZWIL_MATCH_BYTES, {"empty", "one", "five", "ten"}},
      {1, ZWIL_MATCH_BYTES, {"one", "five", "ten"}},
      {6, ZWIL_MATCH_BYTES, {"ten"}},
  };
  SearchEngine::SetFileSystemForTesting(&fs);
  for (const auto& c : cases) {
    SCOPED_TRACE("minimum " + std::to_string(c.minimum) + ", mode " + std::to_string(c.mode));
    RunSearch({.Roots = {"/m"}, .Mode = c.mode, .MinimumSize = c.minimum});
    std::vector<std::string> names;
    // Each set has two files next to each other, so steps of two visit the first of each: with
    // three sets, records 0, 2 and 4.
    for (std::int32_t i = 0, n = zwil_record_count(); i < n; i += 2) {
      ZwilRecord record{};
      record.StructSize = sizeof record;
      char texts[256];
      ASSERT_EQ(zwil_record_get(i, &record, texts, sizeof texts), ZWIL_OK);
      // The texts begin with the file name and its terminator, so only the name is taken.
      names.emplace_back(texts);
      // Above 0 the sizes are read, also under the name criterion without details.
      if (c.minimum > 0) {
        EXPECT_GE(record.Size, c.minimum) << texts;
        EXPECT_EQ(record.LinkCount, 1u) << texts;
      }
    }
    EXPECT_EQ(names, c.names);
    // All eight files are counted, whatever the minimum left out.
    EXPECT_EQ(CurrentProgress().FileCount, 8u);
  }
  // `fs` is local to this test, so the engine must let go of it before it is destroyed.
  SearchEngine::SetFileSystemForTesting(nullptr);
}

TEST_F(MinimumSize, IsSetBetweenSearchesAndANewEngineStartsWithoutOne) {
  tree_.File("a/e", "");
  tree_.File("b/e", "");
  EXPECT_EQ(zwil_set_minimum_size(-1), ZWIL_E_ARGUMENT);
  // Refused while a search runs: asked from its callback.
  RunSearch({.Roots = {tree_.Root()},
             .Kind = ZWIL_KIND_INCREMENTAL,
             .Callback = TryControlsWhileBusy,
             .MinimumSize = 1 << 20});
  // Both files are empty, far below the minimum of 1,048,576 bytes.
  EXPECT_EQ(zwil_record_count(), 0);
  RunSearch(
      {.Roots = {tree_.Root()}, .Kind = ZWIL_KIND_INCREMENTAL, .Callback = TryControlsWhileBusy});
  EXPECT_EQ(minimumInCallback, ZWIL_E_BUSY);
  EXPECT_EQ(execInCallback, ZWIL_FAILED);
  // The callback's minimum of 1 would have left out these empty files; both are still listed, so
  // the refused call changed nothing.
  EXPECT_EQ(zwil_record_count(), 2);
  // The setting holds until changed, and goes with the engine.
  ASSERT_EQ(zwil_set_minimum_size(1), ZWIL_OK);
  // The search is started by direct calls, which pass no minimum, so the 1 set above is what
  // leaves both files out. Starting a new search does not reset it.
  ZwilStartFileSearching();
  ZwilAddSearchDirectory(tree_.Root().c_str());
  ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, nullptr);
  ASSERT_TRUE(WaitForSearchEnd());
  EXPECT_EQ(zwil_record_count(), 0);
  ZwilDestroyObj();
  EXPECT_EQ(zwil_set_minimum_size(1), ERR_NO_ENGINE);
  // The same search on a new engine finds the pair again, which shows that the minimum went with
  // the old one.
  ZwilCreateObj();
  ZwilStartFileSearching();
  ZwilAddSearchDirectory(tree_.Root().c_str());
  ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, nullptr);
  ASSERT_TRUE(WaitForSearchEnd());
  EXPECT_EQ(zwil_record_count(), 2);
}

}  // namespace
}  // namespace zwil::testing
