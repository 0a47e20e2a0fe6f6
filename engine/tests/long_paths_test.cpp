// Paths of any length: files below directories whose paths pass what fits a record, or what
// the system takes in one path, found and proved when the caller asks for every path.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <limits.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "directory_reader.h"
#include "platform/anchored_path.h"
#include "support/deep_tree.h"
#include "support/engine_fixture.h"
#include "support/search_lists.h"

namespace zwil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using ::testing::UnorderedElementsAre;

// A directory name of 80 Japanese characters: 240 bytes, near the longest a name may be.
std::string JapaneseName(const char* character) {
  std::string name;
  for (int i = 0; i < 80; ++i) name += character;
  return name;
}

class LongPaths : public EngineTest {
 protected:
  // A pair of files whose twin lies 300 bytes deep below Japanese directory names, and a pair
  // whose twin lies below a directory nested deeper than PATH_MAX.
  void SetUp() override {
    EngineTest::SetUp();
    tree_.File("short/報告.txt", "quarterly report");
    tree_.File("short/メモ.txt", "a note kept twice");
    const NestedDirectory japanese(tree_.Root(),
                                   {"資料", JapaneseName("年"), "第三四半期の報告書"});
    japaneseDirectory_ = japanese.Path();
    japanese.File("報告.txt", "quarterly report");
    const NestedDirectory deep(tree_.Root(), Repeated(JapaneseName("深"), 18));
    deepDirectory_ = deep.Path();
    deep.File("メモ.txt", "a note kept twice");
    ASSERT_GT(japaneseDirectory_.size() + std::string("/報告.txt").size(), 300u);
    ASSERT_LT(japaneseDirectory_.size(), 300u + ZWIL_MAX_PATH);
    ASSERT_GT(deepDirectory_.size(), std::size_t{PATH_MAX});
  }

  std::string japaneseDirectory_;
  std::string deepDirectory_;
};

TEST_F(LongPaths, EveryPathIsReachedWhenTheCallerAsksForIt) {
  const std::string shortDirectory = tree_.Path("short");
  for (const std::int32_t mode : {ZWIL_MATCH_NAME, ZWIL_MATCH_SIZE, ZWIL_MATCH_CONTENT}) {
    SCOPED_TRACE(mode);
    ASSERT_EQ(ZwilStartFileSearching(), ZWIL_OK);
    ASSERT_EQ(zwil_set_any_path_length(1), ZWIL_OK);
    const auto records =
        RunSearch({.Roots = {tree_.Root()}, .Kind = ZWIL_KIND_AFTER_WALK, .Mode = mode});
    // Within a set the files come in the order the walk met them.
    auto sets = ReadSets();
    std::sort(sets.begin(), sets.end(), [](const SetFile& a, const SetFile& b) {
      return std::tie(a.Set, a.Path) < std::tie(b.Set, b.Path);
    });
    EXPECT_THAT(sets, ElementsAre(SetFile{1, shortDirectory + "|メモ.txt"},
                                  SetFile{1, deepDirectory_ + "|メモ.txt"},
                                  SetFile{2, shortDirectory + "|報告.txt"},
                                  SetFile{2, japaneseDirectory_ + "|報告.txt"}));
    EXPECT_THAT(ReadProblems(), IsEmpty());
    // The fixed records cannot hold the long directories: those fields stay empty rather than
    // name another directory.
    EXPECT_THAT(Describe(records), UnorderedElementsAre(shortDirectory + "|メモ.txt", "|メモ.txt",
                                                        "|報告.txt", shortDirectory + "|報告.txt"));
  }
}

TEST_F(LongPaths, ADeepWalkKeepsOnlyThePathsOfDirectoriesWithFiles) {
  // A path kept for each directory entered would make the memory of a chain of directories grow
  // with the square of its depth: only the three directories holding files keep theirs.
  SearchEngine engine;
  engine.StartFileSearching();
  engine.AddSearchDirectory(tree_.Root().c_str());
  engine.SetAnyPathLength(true);
  ASSERT_TRUE(engine.ExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, nullptr));
  while (engine.IsSearching()) std::this_thread::yield();
  EXPECT_EQ(engine.ResultCount(), 4u);
  EXPECT_EQ(engine.StoredDirectoryCount(), 3u);
}

TEST_F(LongPaths, PathsThatDoNotFitAreLeftOutAndListedByDefault) {
  const auto records = RunSearch(
      {.Roots = {tree_.Root()}, .Kind = ZWIL_KIND_AFTER_WALK, .Mode = ZWIL_MATCH_CONTENT});
  EXPECT_THAT(records, IsEmpty());
  EXPECT_THAT(ReadSets(), IsEmpty());
  // The walk enters none of the long directories, so only the first too long at each branch
  // is listed.
  const auto problems = ReadProblems();
  ASSERT_EQ(problems.size(), 2u);
  for (const auto& problem : problems) {
    EXPECT_EQ(problem.Kind, ZWIL_PROBLEM_PATH_TOO_LONG);
    EXPECT_EQ(problem.Error, ENAMETOOLONG);
    EXPECT_GE(problem.Path.size() + 4, std::size_t{ZWIL_MAX_PATH}) << problem.Path;
  }
}

TEST(LongPathSetting, IsRefusedForAnUnknownValueOrWithoutAnEngine) {
  EXPECT_EQ(zwil_set_any_path_length(1), ERR_NO_ENGINE);
  ASSERT_EQ(ZwilCreateObj(), 0);
  EXPECT_EQ(zwil_set_any_path_length(2), ZWIL_E_ARGUMENT);
  EXPECT_EQ(zwil_set_any_path_length(-1), ZWIL_E_ARGUMENT);
  EXPECT_EQ(zwil_set_any_path_length(0), ZWIL_OK);
  ZwilDestroyObj();
}

TEST_F(LongPaths, TheWalkGoesNoDeeperThanItsLimitAndSaysWhereItStopped) {
  // Every level holds a listing open: the test needs more descriptors than the usual 1,024.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  const rlimit before = limit;
  constexpr rlim_t kWanted = 2 * DirectoryReader::kMostDepth + 256;
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < kWanted) {
    GTEST_SKIP() << "needs " << kWanted << " descriptors";
  }
  limit.rlim_cur = kWanted;
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &limit), 0);

  const std::string root = tree_.Directory("tower");
  const NestedDirectory top(root, Repeated("d", 10));
  top.File("floor.txt", "");
  const NestedDirectory bottom(top.Path(), Repeated("d", DirectoryReader::kMostDepth));
  bottom.File("floor.txt", "");
  ASSERT_EQ(ZwilStartFileSearching(), ZWIL_OK);
  ASSERT_EQ(zwil_set_any_path_length(1), ZWIL_OK);
  RunSearch({.Roots = {root}, .Kind = ZWIL_KIND_AFTER_WALK, .Mode = ZWIL_MATCH_NAME});
  EXPECT_THAT(ReadSets(), IsEmpty());
  const auto problems = ReadProblems();
  ASSERT_EQ(problems.size(), 1u);
  EXPECT_EQ(problems[0].Kind, ZWIL_PROBLEM_PATH_TOO_LONG);
  EXPECT_EQ(problems[0].Error, 0);
  // The directory at one level past the limit.
  EXPECT_EQ(problems[0].Path.size(), root.size() + 2 * (DirectoryReader::kMostDepth + 1));
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);
}

TEST(AnchoredPath, ReachesAFileBeyondPathMaxAndTellsWhichPieceFailed) {
  TempTree tree;
  const NestedDirectory deep(tree.Root(), Repeated(std::string(200, 'x'), 30));
  const std::string file = deep.File("end.txt", "bottom");
  ASSERT_GT(file.size(), std::size_t{PATH_MAX});

  const platform::AnchoredPath at(file.c_str());
  ASSERT_EQ(at.Error(), 0);
  EXPECT_LT(std::string_view(at.Rest()).size(), std::size_t{PATH_MAX});
  const int fd = ::openat(at.Directory(), at.Rest(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(fd, 0);
  char bytes[16] = {};
  EXPECT_EQ(::read(fd, bytes, sizeof bytes), 6);
  EXPECT_STREQ(bytes, "bottom");
  ::close(fd);

  std::string missing = file;
  missing.replace(tree.Root().size() + 1, 200, std::string(200, 'y'));
  EXPECT_EQ(platform::AnchoredPath(missing.c_str()).Error(), ENOENT);
  const std::string short_path = tree.Root();
  const platform::AnchoredPath shortAt(short_path.c_str());
  EXPECT_EQ(shortAt.Directory(), AT_FDCWD);
  EXPECT_EQ(shortAt.Rest(), short_path.c_str());
}

}  // namespace
}  // namespace zwil::testing
