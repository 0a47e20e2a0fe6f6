#include "duplicate_groups.h"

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
