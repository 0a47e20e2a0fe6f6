// What a search could not look at: the problems list, and the files it keeps out of the
// results.
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/file_system.h"
#include "support/engine_fixture.h"
#include "support/fake_file_system.h"
#include "support/search_lists.h"

namespace zwil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// A name of `length` bytes.
std::string LongName(std::size_t length, char letter) {
  return std::string(length, letter);
}

using SearchProblems = EngineTest;

TEST_F(SearchProblems, WhatCouldNotBeLookedAtIsListedInWalkOrder) {
  struct Case {
    const char* what;
    // Makes the tree and returns the roots and the problems expected.
    std::function<std::vector<std::string>(TempTree&, std::vector<FoundProblem>&)> make;
  };
  const Case cases[] = {
      {"a root that does not exist",
       [](TempTree& tree, std::vector<FoundProblem>& expected) {
         expected = {{ZWIL_PROBLEM_OPEN_DIRECTORY, ENOENT, tree.Path("gone")}};
         return std::vector<std::string>{tree.Path("gone")};
       }},
      {"a directory whose path is too long",
       [](TempTree& tree, std::vector<FoundProblem>& expected) {
         const std::string deep = "a/" + LongName(250, 'd');
         tree.File(deep + "/x.txt");
         expected = {{ZWIL_PROBLEM_PATH_TOO_LONG, ENAMETOOLONG, tree.Path(deep)}};
         return std::vector<std::string>{tree.Path("a")};
       }},
      {"a file whose path is too long",
       [](TempTree& tree, std::vector<FoundProblem>& expected) {
         const std::string file = "a/" + LongName(120, 'd') + "/" + LongName(130, 'f');
         tree.File(file);
         expected = {{ZWIL_PROBLEM_PATH_TOO_LONG, ENAMETOOLONG, tree.Path(file)}};
         return std::vector<std::string>{tree.Path("a")};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempTree tree;
    std::vector<FoundProblem> expected;
    const auto roots = c.make(tree, expected);
    RunSearch({.Roots = roots, .Mode = ZWIL_MATCH_SIZE, .Detail = 1});
    EXPECT_EQ(ReadProblems(), expected);
  }
}

TEST_F(SearchProblems, FailuresOfTheFileSystemAreListedAndCostNoDuplicate) {
  // All in memory: listings, attributes and contents fail where the test says.
  FakeFileSystem fs;
  fs.AddFile("/fake/a/1.txt", "one");
  fs.AddFile("/fake/a/2.txt", "two");
  fs.FailListing("/fake/a", 1, EIO);
  fs.AddDirectory("/fake/b");
  fs.FailOpen("/fake/b", EMFILE);
  // Out of descriptors for a moment: the walk waits and goes on.
  fs.AddFile("/fake/c/x.txt", "same");
  fs.AddFile("/fake/c/z.bin", "same too");
  fs.FailOpen("/fake/c", EMFILE, 2);
  fs.AddFile("/fake/d/x.txt", "same");
  fs.AddFile("/fake/d/y.txt", "no size");
  fs.FailAttributes("/fake/d/y.txt", EIO);
  fs.AddFile("/fake/d/z.bin", "same too");
  fs.Contents().FailReads("/fake/d/z.bin", EIO);
  SearchEngine::SetFileSystemForTesting(&fs);

  RunSearch({.Roots = {"/fake"}, .Mode = ZWIL_MATCH_CONTENT, .Detail = 1});
  EXPECT_THAT(ReadSets(), ElementsAre(SetFile{1, "/fake/c|x.txt"}, SetFile{1, "/fake/d|x.txt"}));
  EXPECT_THAT(ReadProblems(),
              ElementsAre(FoundProblem{ZWIL_PROBLEM_READ_DIRECTORY, EIO, "/fake/a"},
                          FoundProblem{ZWIL_PROBLEM_OPEN_DIRECTORY, EMFILE, "/fake/b"},
                          FoundProblem{ZWIL_PROBLEM_READ_ATTRIBUTES, EIO, "/fake/d/y.txt"},
                          FoundProblem{ZWIL_PROBLEM_READ_CONTENTS, EIO, "/fake/d/z.bin"}));
  EXPECT_EQ(CurrentProgress().FileCount, 6u);
}

TEST_F(SearchProblems, OutOfDescriptorsForGoodEachDirectoryIsReportedWithoutTheLongWait) {
  // Every directory below the root fails to open for want of descriptors. The first is waited
  // for in full; the others, with nothing given back meanwhile, are tried briefly only, so a
  // walk with too few descriptors ends in time with every directory reported.
  FakeFileSystem fs;
  const std::vector<std::string> directories = {"/fake/a", "/fake/b", "/fake/c", "/fake/d"};
  for (const std::string& directory : directories) {
    fs.AddDirectory(directory);
    fs.FailOpen(directory, EMFILE);
  }
  fs.AddFile("/fake/x.txt", "x");
  SearchEngine::SetFileSystemForTesting(&fs);

  RunSearch({.Roots = {"/fake"}});
  std::vector<FoundProblem> expected;
  for (const std::string& directory : directories) {
    expected.push_back({ZWIL_PROBLEM_OPEN_DIRECTORY, EMFILE, directory});
  }
  EXPECT_EQ(ReadProblems(), expected);
  for (std::size_t i = 1; i < directories.size(); ++i) {
    EXPECT_LT(fs.OpenCount(directories[i]), fs.OpenCount(directories[0])) << directories[i];
    EXPECT_GE(fs.OpenCount(directories[i]), 2) << directories[i];
  }
}

TEST_F(SearchProblems, TheListBelongsToTheLastSearchAndIsReadSafely) {
  RunSearch({.Roots = {tree_.Path("gone")}});
  ASSERT_EQ(zwil_problem_count(), 1);
  ZwilProblem problem{};
  problem.StructSize = sizeof problem;
  char small[4] = "xyz";
  EXPECT_EQ(zwil_problem_get(0, &problem, small, sizeof small), ZWIL_E_SPACE);
  EXPECT_EQ(problem.PathLength, tree_.Path("gone").size());
  EXPECT_STREQ(small, "");
  EXPECT_EQ(zwil_problem_get(1, &problem, nullptr, 0), ZWIL_E_RANGE);
  EXPECT_EQ(zwil_problem_get(-1, &problem, nullptr, 0), ZWIL_E_RANGE);
  EXPECT_EQ(zwil_problem_get(0, nullptr, nullptr, 0), ZWIL_E_ARGUMENT);
  EXPECT_EQ(zwil_problem_get(0, &problem, nullptr, 8), ZWIL_E_ARGUMENT);
  // A caller built against a shorter record gets only what fits.
  struct {
    std::uint32_t StructSize = 8;
    std::int32_t Kind = 0;
    std::uint32_t Guard = 0xABABABAB;
  } older;
  EXPECT_EQ(zwil_problem_get(0, reinterpret_cast<ZwilProblem*>(&older), nullptr, 0), ZWIL_OK);
  EXPECT_EQ(older.Kind, ZWIL_PROBLEM_OPEN_DIRECTORY);
  EXPECT_EQ(older.Guard, 0xABABABABu);

  tree_.File("a/x.txt");
  RunSearch({.Roots = {tree_.Path("a")}});
  EXPECT_EQ(zwil_problem_count(), 0);
  EXPECT_EQ(zwil_interface_version(), ZWIL_INTERFACE_VERSION);
}

TEST_F(SearchProblems, AFileThatChangesBeforeItsChecksumIsNoDuplicate) {
  // Roots are walked in order: the first x.bin waits unread until the second arrives, and the
  // too-long name met in between lets the test grow the first one meanwhile.
  const std::string first = tree_.File("one/x.bin", "0123456789");
  tree_.File("two/" + LongName(250, 'n'));
  const std::string second = tree_.File("three/x.bin", "0123456789");
  SetDebugSink([&](std::string_view message) {
    if (message == "zwilscan::File path too long, not taken") {
      std::ofstream(first, std::ios::app) << "0123456789";
    }
  });
  const auto records =
      RunSearch({.Roots = {tree_.Path("one"), tree_.Path("two"), tree_.Path("three")},
                 .Mode = ZWIL_MATCH_CONTENT});
  EXPECT_THAT(records, IsEmpty());
  const auto problems = ReadProblems();
  ASSERT_EQ(problems.size(), 2u);
  EXPECT_EQ(problems[1], (FoundProblem{ZWIL_PROBLEM_FILE_CHANGED, 0, first}));
}

TEST_F(SearchProblems, AnUnreadableFileIsListed) {
  tree_.File("a/x.bin", "same");
  tree_.File("b/x.bin", "same");
  SearchEngine::SetChecksumFunctionForTesting([](const char* path, std::uint32_t& crc) {
    crc = 7;
    return std::string_view(path).find("/b/") == std::string_view::npos;
  });
  EXPECT_THAT(RunSearch({.Roots = {tree_.Path("a"), tree_.Path("b")}, .Mode = ZWIL_MATCH_CONTENT}),
              IsEmpty());
  EXPECT_THAT(ReadProblems(),
              ElementsAre(FoundProblem{ZWIL_PROBLEM_READ_CONTENTS, 0, tree_.Path("b/x.bin")}));
}

// Lowers the process's open-file limit to `room` more than it has open, for one test.
class DescriptorLimit {
 public:
  explicit DescriptorLimit(std::size_t room) {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(HighestOpen() + 1 + room);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  }
  ~DescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
  DescriptorLimit(const DescriptorLimit&) = delete;
  DescriptorLimit& operator=(const DescriptorLimit&) = delete;

  // Takes every descriptor left.
  void Exhaust() {
    for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken_.push_back(fd);
  }
  void GiveBack() {
    for (int fd : taken_) ::close(fd);
    taken_.clear();
  }

 private:
  static std::size_t HighestOpen() {
    const int probe = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    ::close(probe);
    return static_cast<std::size_t>(probe);
  }
  rlimit saved_{};
  std::vector<int> taken_;
};

TEST_F(SearchProblems, FewDescriptorsLeftStillFindEveryFile) {
  for (int d = 0; d < 2000; ++d) tree_.File("d" + std::to_string(d) + "/x.txt");
  DescriptorLimit limit(34);
  for (const std::int32_t mode : {0, 2}) {
    SCOPED_TRACE(mode);
    EXPECT_EQ(RunSearch({.Roots = {tree_.Root()}, .Mode = mode}).size(), 2000u);
    EXPECT_THAT(ReadProblems(), IsEmpty());
  }
}

TEST_F(SearchProblems, NoDescriptorAtAllIsAProblemNotASilentGap) {
#if defined(__SANITIZE_ADDRESS__)
  // The sanitizers' own checks open pipes: with no descriptor left they report false faults.
  GTEST_SKIP() << "not under the sanitizers";
#endif
  tree_.File("a/x.txt");
  DescriptorLimit limit(4);
  limit.Exhaust();
  const auto records = RunSearch({.Roots = {tree_.Path("a")}});
  limit.GiveBack();
  EXPECT_THAT(records, IsEmpty());
  EXPECT_THAT(ReadProblems(),
              ElementsAre(FoundProblem{ZWIL_PROBLEM_OPEN_DIRECTORY, EMFILE, tree_.Path("a")}));
}

}  // namespace
}  // namespace zwil::testing
