// The splitter of runs into content sets on worker threads; also run under ThreadSanitizer.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "content_sets.h"
#include "support/temp_tree.h"

namespace zwil::cli {
namespace {

// Builds a record by hand as the splitter takes it. The zeroed record and the copy limit of one
// byte less than each array keep the texts terminated; a longer text would be cut silently. Only
// the low half of the size is set, which is enough for these small files.
DuplicatedFileInfo Record(const std::string& directory, const std::string& name,
                          std::uint32_t size) {
  DuplicatedFileInfo record{};
  std::strncpy(record.Directory, directory.c_str(), sizeof record.Directory - 1);
  std::strncpy(record.FileName, name.c_str(), sizeof record.FileName - 1);
  std::strncpy(record.FoldedName, name.c_str(), sizeof record.FoldedName - 1);
  record.SizeLow = size;
  return record;
}

TEST(ContentSetSplitter, HandsOutEachRunsSetsInTheOrderTheRunsCame) {
  // Runs of three files, the third of every other run different; with worker threads the
  // runs finish in any order, yet they come back as a single thread would give them.
  testing::TempTree tree;
  std::vector<Group> runs;
  for (int r = 0; r < 40; ++r) {
    const std::string name = "f" + std::to_string(r);
    // Run 3, for example, holds 3000 times 'd', and its third copy gets one byte more on disk
    // while the record keeps the size 3000. Run 0 consists of three empty files.
    const std::string contents(static_cast<std::size_t>(r) * 1000, static_cast<char>('a' + r % 26));
    Group run;
    for (int copy = 0; copy < 3; ++copy) {
      const std::string directory = std::to_string(copy);
      tree.File(directory + "/" + name, copy == 2 && r % 2 == 1 ? contents + "!" : contents);
      run.push_back(
          Record(tree.Path(directory), name, static_cast<std::uint32_t>(contents.size())));
    }
    runs.push_back(run);
  }
  std::vector<ContentSets> expected;
  // The results of the direct, single-threaded split serve as the reference for each thread count.
  for (const Group& run : runs) expected.push_back(SplitByContents(run));
  for (const std::size_t threads : {1, 2, 4}) {
    std::vector<ContentSets> handedOut;
    {
      // The inner scope destroys the splitter before the results are compared, since runs may
      // still be in work after the last Add(). The callback appends without a lock, so the test
      // relies on its calls not overlapping.
      ContentSetSplitter splitter(threads, ComparisonLimits{},
                                  [&](const ContentSets& sets) { handedOut.push_back(sets); });
      for (const Group& run : runs) splitter.Add(run);
    }
    // An ASSERT, because the loops below index both lists by the sizes of the expected one.
    ASSERT_EQ(handedOut.size(), expected.size()) << threads << " threads";
    for (std::size_t i = 0; i < expected.size(); ++i) {
      ASSERT_EQ(handedOut[i].groups.size(), expected[i].groups.size()) << i;
      for (std::size_t g = 0; g < expected[i].groups.size(); ++g) {
        ASSERT_EQ(handedOut[i].groups[g].size(), expected[i].groups[g].size());
        for (std::size_t f = 0; f < expected[i].groups[g].size(); ++f) {
          EXPECT_EQ(FullPath(handedOut[i].groups[g][f]), FullPath(expected[i].groups[g][f]));
        }
      }
      EXPECT_EQ(handedOut[i].problems, expected[i].problems) << i;
    }
  }
}

TEST(ContentSetSplitter, HandsOutEveryRunAsStoppedOnceTheStopIsSet) {
  testing::TempTree tree;
  const std::string contents(1 << 20, 'z');
  tree.File("a/f", contents);
  tree.File("b/f", contents);
  const Group run = {Record(tree.Path("a"), "f", 1 << 20), Record(tree.Path("b"), "f", 1 << 20)};
  std::atomic<bool> stop{false};
  ComparisonLimits limits;
  // The limits hold a pointer to the flag, so the flag is declared first and outlives the
  // splitter.
  limits.stop = &stop;
  std::size_t complete = 0;
  std::size_t stopped = 0;
  {
    ContentSetSplitter splitter(2, limits, [&](const ContentSets& sets) {
      if (sets.stopped) {
        // A stopped run must come back without groups or problems, not with a partial result.
        EXPECT_TRUE(sets.groups.empty() && sets.problems.empty());
        ++stopped;
      } else {
        EXPECT_EQ(sets.groups.size(), 1u);
        ++complete;
      }
    });
    for (int i = 0; i < 200; ++i) {
      // Set before run 20 is added, so runs 20 to 199, 180 in all, must be stopped; the first 20
      // may end either way.
      if (i == 20) stop.store(true);
      splitter.Add(run);
    }
  }
  EXPECT_EQ(complete + stopped, 200u);
  EXPECT_GE(stopped, 180u);  // every run added after the stop, and perhaps some before
}

}  // namespace
}  // namespace zwil::cli
