// A search run through the engine's C interface: the request reaches the engine, the steps are
// told in order, and the run ends by itself or when cancelled.
#include "search_run.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "record_reader.h"

namespace zwil::results {
namespace {

namespace fs = std::filesystem;

// Gives each test an engine and an empty directory tree of its own. Tests create files with File,
// start a search, wait for its end with WaitForEnd and compare Listed with what File returned.
class SearchRunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ZwilCreateObj(), ZWIL_OK);
    // mkdtemp replaces the XXXXXX in place, so it needs a writable string, and root_ takes the
    // name only afterwards.
    std::string pattern = (fs::temp_directory_path() / "zwil-search-run-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // The engine goes first, so that the tree is not removed while the engine still exists.
    ZwilDestroyObj();
    fs::remove_all(root_);
  }
  // Creates the file with its parent directories and returns "directory|name", the form Listed
  // uses, so the two compare directly.
  std::string File(const std::string& relative, const std::string& contents) {
    const fs::path path = root_ / relative;
    fs::create_directories(path.parent_path());
    std::ofstream(path) << contents;
    return path.parent_path().string() + "|" + path.filename().string();
  }
  // Polls as a real caller would, but gives up after 60 seconds, so that a search that never ends
  // fails the test instead of hanging it.
  static bool WaitForEnd() {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (SearchIsRunning()) {
      if (std::chrono::steady_clock::now() > limit) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  static std::vector<std::string> Listed() {
    std::vector<std::string> listed;
    RecordReader reader(zwil_record_count, zwil_records_get);
    RecordView view;
    while (reader.Next(view)) {
      // Copied into strings, so the list does not depend on how long the views stay valid.
      listed.push_back(std::string(view.directory) + "|" + std::string(view.name));
    }
    return listed;
  }

  fs::path root_;
};

// The content criterion pairs same.txt with SAME.txt, whose names differ in case only, and leaves
// out the third file because its bytes differ. The two logs would match each other as well, but
// the filter excludes them.
TEST_F(SearchRunTest, HandsTheRequestToTheEngineAndTellsEachStepInOrder) {
  const std::string a = File("a/same.txt", "one");
  const std::string b = File("b/SAME.txt", "one");
  File("c/same.txt", "two");  // same name and size, other bytes
  File("a/skip.log", "x");
  File("b/skip.log", "x");
  const SearchRequest request{
      .Directories = {(root_ / "a").string(), (root_ / "b").string(), (root_ / "c").string()},
      .Extensions = {"log"},
      .ExtensionMode = ZWIL_EXTENSIONS_EXCLUDE,
      .Criterion = ZWIL_MATCH_CONTENT};
  std::vector<SearchStep> steps;
  ASSERT_TRUE(StartSearch(request, [&](SearchStep step) { steps.push_back(step); }));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_THAT(steps, ::testing::ElementsAre(SearchStep::Opened, SearchStep::SettingExtensions,
                                            SearchStep::SettingDirectories, SearchStep::Starting));
  EXPECT_THAT(Listed(), ::testing::ElementsAre(a, b));
  // Five files were created, so the count includes the two logs the filter skipped.
  EXPECT_EQ(SearchProgress().FileCount, 5u);

  // The next run opens a new search: nothing of the last one's filter or directories stays.
  ASSERT_TRUE(StartSearch({.Directories = {(root_ / "a").string(), (root_ / "b").string()}}));
  ASSERT_TRUE(WaitForEnd());
  // With the default name criterion and no filter, both the text files and the logs form a pair: 2
  // + 2 records.
  EXPECT_EQ(Listed().size(), 4u);
}

// Two pairs have equal bytes under different names: one of four bytes each, one empty. A minimum
// of 1 drops the empty pair, and the next run with 0 must bring it back.
TEST_F(SearchRunTest, StartsTheBytesCriterionAndSetsTheMinimumSizeForEachRun) {
  const std::string a = File("a/photo.jpg", "four");
  const std::string b = File("b/renamed.jpg", "four");
  const std::string emptyA = File("a/empty", "");
  const std::string emptyB = File("b/also empty", "");
  const std::vector<std::string> roots = {(root_ / "a").string(), (root_ / "b").string()};
  ASSERT_TRUE(StartSearch({.Directories = roots, .Criterion = ZWIL_MATCH_BYTES, .MinimumSize = 1}));
  ASSERT_TRUE(WaitForEnd());
  EXPECT_THAT(Listed(), ::testing::ElementsAre(a, b));

  // The engine keeps a minimum until it is changed: a request without one takes every file.
  ASSERT_TRUE(StartSearch({.Directories = roots, .Criterion = ZWIL_MATCH_BYTES}));
  ASSERT_TRUE(WaitForEnd());
  // Two sets are expected here, and their order does not matter to the test.
  EXPECT_THAT(Listed(), ::testing::UnorderedElementsAre(a, b, emptyA, emptyB));

  // A refused minimum other than 0 makes StartSearch return before it opens a search.
  EXPECT_FALSE(StartSearch({.Directories = roots, .MinimumSize = -1}));
  EXPECT_FALSE(SearchIsRunning());
}

TEST_F(SearchRunTest, CancelAsksOnlyARunningSearchToStop) {
  EXPECT_FALSE(CancelSearch());
  File("a/x.txt", "");
  ASSERT_TRUE(StartSearch({.Directories = {root_.string()}}));
  // The result is ignored because either answer is right, depending on whether the search has
  // already ended.
  CancelSearch();  // may come after the end of so small a search
  ASSERT_TRUE(WaitForEnd());
  EXPECT_FALSE(CancelSearch());
  EXPECT_FALSE(SearchIsRunning());
}

// A plain TEST without the fixture, so ZwilCreateObj is not called and there is no engine to
// start.
TEST(SearchRunWithoutEngine, StartsNothing) {
  EXPECT_FALSE(StartSearch({.Directories = {"/"}}));
  EXPECT_FALSE(SearchIsRunning());
}

}  // namespace
}  // namespace zwil::results
