#include "duplicate_groups.h"
#include "file_comparison.h"

#include <gtest/gtest.h>

#include <cstring>

#include "support/temp_tree.h"

namespace zwil::cli {
namespace {

DuplicatedFileInfo Record(const std::string& directory, const char* name, const char* folded,
                          std::uint32_t size) {
  DuplicatedFileInfo record{};
  std::strncpy(record.Directory, directory.c_str(), sizeof record.Directory - 1);
  std::strncpy(record.FileName, name, sizeof record.FileName - 1);
  std::strncpy(record.FoldedName, folded, sizeof record.FoldedName - 1);
  record.SizeLow = size;
  return record;
}

TEST(SplitIntoRuns, SizeSeparatesRunsOnlyWhenItIsPartOfTheCriterion) {
  const std::vector<DuplicatedFileInfo> records = {
      Record("/a", "X.txt", "x.txt", 1), Record("/b", "x.txt", "x.txt", 1),
      Record("/c", "x.txt", "x.txt", 2), Record("/d", "x.txt", "x.txt", 2),
      Record("/e", "y", "y", 2),         Record("/f", "y", "y", 2)};
  EXPECT_EQ(SplitIntoRuns(records, Match::Name).size(), 2u);
  EXPECT_EQ(SplitIntoRuns(records, Match::Size).size(), 3u);
  EXPECT_EQ(FullPath(records[0]), "/a/X.txt");
}

TEST(SplitByContents, KeepsOnlySetsOfByteIdenticalFiles) {
  testing::TempTree tree;
  tree.File("1/f", "AAAA");
  tree.File("2/f", "BBBB");
  tree.File("3/f", "AAAA");
  tree.File("4/f", "BBBB");
  tree.File("5/f", "CCCC");
  const Group run = {Record(tree.Path("1"), "f", "f", 4), Record(tree.Path("2"), "f", "f", 4),
                     Record(tree.Path("3"), "f", "f", 4), Record(tree.Path("4"), "f", "f", 4),
                     Record(tree.Path("5"), "f", "f", 4), Record(tree.Path("gone"), "f", "f", 4)};
  std::vector<std::string> problems;
  const auto groups = SplitByContents(run, problems);
  ASSERT_EQ(groups.size(), 2u);
  EXPECT_EQ(FullPath(groups[0][0]), tree.Path("1/f"));
  EXPECT_EQ(FullPath(groups[0][1]), tree.Path("3/f"));
  EXPECT_EQ(FullPath(groups[1][0]), tree.Path("2/f"));
  EXPECT_EQ(FullPath(groups[1][1]), tree.Path("4/f"));
  EXPECT_EQ(problems.size(), 2u);  // the vanished file and the one left alone
}

}  // namespace
}  // namespace zwil::cli

namespace zwil::cli {
namespace {

TEST(Representative, ComparesWhetherItsBytesAreHeldOrReadAgain) {
  testing::TempTree tree;
  const std::string base = tree.File("base", "0123456789");
  const struct {
    const char* contents;
    Comparison expected;
  } cases[] = {
      {"0123456789", Comparison::Equal},    {"0123456780", Comparison::Different},
      {"012345678", Comparison::Different}, {"01234567890", Comparison::Different},
      {"", Comparison::Different},
  };
  for (const std::size_t budget : {std::size_t{1} << 20, std::size_t{4}}) {  // held, too large
    std::size_t memoryBudget = budget;
    Representative representative(base, memoryBudget);
    for (const auto& c : cases) {
      const std::string other = tree.File("other", c.contents);
      EXPECT_EQ(representative.CompareWith(other), c.expected)
          << "budget " << budget << ": " << c.contents;
    }
    EXPECT_EQ(representative.CompareWith(tree.Path("missing")), Comparison::SecondUnreadable);
  }
  std::size_t memoryBudget = 1 << 20;
  EXPECT_EQ(Representative(tree.Path("missing"), memoryBudget).CompareWith(base),
            Comparison::FirstUnreadable);
}

}  // namespace
}  // namespace zwil::cli
