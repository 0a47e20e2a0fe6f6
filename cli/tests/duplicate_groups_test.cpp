#include "duplicate_groups.h"
#include "file_comparison.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>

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
  tree.File("6/f", "AAAAA");  // grew since the search
  const Group run = {Record(tree.Path("1"), "f", "f", 4), Record(tree.Path("2"), "f", "f", 4),
                     Record(tree.Path("3"), "f", "f", 4), Record(tree.Path("4"), "f", "f", 4),
                     Record(tree.Path("5"), "f", "f", 4), Record(tree.Path("gone"), "f", "f", 4),
                     Record(tree.Path("6"), "f", "f", 4)};
  const ContentSets sets = SplitByContents(run);
  EXPECT_FALSE(sets.stopped);
  ASSERT_EQ(sets.groups.size(), 2u);
  EXPECT_EQ(FullPath(sets.groups[0][0]), tree.Path("1/f"));
  EXPECT_EQ(FullPath(sets.groups[0][1]), tree.Path("3/f"));
  EXPECT_EQ(FullPath(sets.groups[1][0]), tree.Path("2/f"));
  EXPECT_EQ(FullPath(sets.groups[1][1]), tree.Path("4/f"));
  using Kind = ContentProblem::Kind;
  EXPECT_EQ(sets.problems, (std::vector<ContentProblem>{
                               {Kind::Unreadable, tree.Path("gone/f"), ENOENT},
                               {Kind::Changed, tree.Path("6/f"), 0},
                               {Kind::Unmatched, tree.Path("5/f"), 0},
                           }));
  EXPECT_EQ(DescribeContentProblem(sets.problems[0]),
            "cannot read " + tree.Path("gone/f") + " (No such file or directory), left out");
  EXPECT_EQ(DescribeContentProblem({Kind::Changed, "/a/x\ny", 0}),
            "/a/x\\ny changed while it was compared, left out");
}

// The bytes the calling process has read so far, through read() and pread().
std::uint64_t BytesReadSoFar() {
  std::ifstream io("/proc/self/io");
  std::string key;
  std::uint64_t value = 0;
  while (io >> key >> value) {
    if (key == "rchar:") return value;
  }
  return 0;
}

TEST(SplitByContents, ReadsEachFileOnceHoweverManyContentsShareANameAndSize) {
  // Like the .DS_Store files of a backup: one name and size, hundreds of different contents,
  // most of them in pairs, some alone, some in threes; and pairs that differ only in their
  // last byte, in a later block than the first.
  testing::TempTree tree;
  constexpr std::size_t kSize = 6148;
  Group run;
  std::vector<std::string> contents;
  for (int i = 0; i < 900; ++i) {
    const int content = i < 600 ? i / 2 : i < 700 ? 1000 + i : 2000 + (i - 700) / 3;
    std::string bytes(kSize, static_cast<char>('a' + content % 26));
    const std::string serial = std::to_string(content);
    bytes.replace(kSize - serial.size(), serial.size(), serial);  // differs at the end
    const std::string directory = "d" + std::to_string(i);
    tree.File(directory + "/.DS_Store", bytes);
    run.push_back(Record(tree.Path(directory), ".DS_Store", ".ds_store", kSize));
    contents.push_back(bytes);
  }
  // Shuffled, so that the members of a set are not neighbours.
  std::vector<std::size_t> order(run.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = (i * 7919) % order.size();
  Group shuffled;
  for (const std::size_t i : order) shuffled.push_back(run[i]);

  // The sets a byte comparison of every pair gives, in the order of their first files.
  std::vector<std::vector<std::string>> expected;
  std::map<std::string, std::size_t> setOfContents;
  for (const std::size_t i : order) {
    const auto [it, added] = setOfContents.emplace(contents[i], expected.size());
    if (added) expected.emplace_back();
    expected[it->second].push_back(FullPath(run[i]));
  }
  std::erase_if(expected, [](const auto& set) { return set.size() < 2; });

  for (const std::size_t budget : {std::size_t{256} << 20, std::size_t{4096}}) {
    ComparisonLimits limits;
    limits.memoryBudget = budget;  // the small one reads in 4 KiB blocks: two steps a file
    limits.mostOpenFiles = 64;
    const std::uint64_t before = BytesReadSoFar();
    const ContentSets sets = SplitByContents(shuffled, limits);
    const std::uint64_t read = BytesReadSoFar() - before;
    std::vector<std::vector<std::string>> found;
    for (const Group& group : sets.groups) {
      auto& paths = found.emplace_back();
      for (const auto& record : group) paths.push_back(FullPath(record));
    }
    EXPECT_EQ(found, expected) << "budget " << budget;
    EXPECT_EQ(sets.problems.size(), 100u);  // the files alone
    // Every file once, and the one byte past its end that shows it ends there.
    EXPECT_LE(read, shuffled.size() * (kSize + 1)) << "budget " << budget;
  }
}

TEST(PartitionByContents, ReadsNoFurtherThanTheSizeAndTrustsNoOtherLength) {
  testing::TempTree tree;
  // Longer than one block of the smallest budget, so that that one compares in two steps.
  const std::string head(5000, 'h');
  const std::string base = tree.File("base", head + "0123456789");
  const std::string fifo = tree.Path("fifo");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::uint64_t size = head.size() + 10;
  const struct {
    std::string other;   // a path
    std::uint64_t size;  // the size the search found
    bool equal;
    std::optional<FileFault> otherFault;
    std::optional<FileFault> baseFault;
  } cases[] = {
      {tree.File("same", head + "0123456789"), size, true, {}, {}},
      {tree.File("last", head + "0123456780"), size, false, {}, {}},
      {tree.File("first", "x" + head.substr(1) + "0123456789"), size, false, {}, {}},
      {tree.File("shorter", head + "012345678"), size, false, FileFault::Changed, {}},
      {tree.File("longer", head + "01234567890"), size, false, FileFault::Changed, {}},
      {tree.File("empty", ""), size, false, FileFault::Changed, {}},
      {tree.Path("missing"), size, false, FileFault::Unreadable, {}},
      {fifo, size, false, FileFault::Changed, {}},
      // Both longer than the search found them, alike: neither is trusted.
      {tree.File("same-again", head + "0123456789"), size - 1, false, FileFault::Changed,
       FileFault::Changed},
      // A file that yields bytes past its size, as some files of /proc do: never equal.
      {"/proc/self/status", 0, false, FileFault::Changed, FileFault::Changed},
  };
  for (const std::size_t budget : {std::size_t{1} << 20, std::size_t{0}}) {  // one block, 4 KiB
    for (const auto& c : cases) {
      ComparisonLimits limits;
      limits.memoryBudget = budget;
      const auto partition = PartitionByContents({base, c.other}, c.size, limits);
      const auto where = c.other + ", budget " + std::to_string(budget);
      EXPECT_EQ(partition.sets.size(), c.equal ? 1u : 0u) << where;
      const auto faultOf = [&](std::size_t index) -> std::optional<FileFault> {
        for (const auto& fault : partition.faults) {
          if (fault.index == index) return fault.kind;
        }
        return std::nullopt;
      };
      EXPECT_EQ(faultOf(0), c.baseFault) << where;
      EXPECT_EQ(faultOf(1), c.otherFault) << where;
    }
  }
}

TEST(PartitionByContents, StopsBeforeItsNextReadOnceAskedTo) {
  testing::TempTree tree;
  const std::string a = tree.File("a", std::string(1 << 20, 'x'));
  const std::string b = tree.File("b", std::string(1 << 20, 'x'));
  std::atomic<bool> stop{true};
  ComparisonLimits limits;
  limits.stop = &stop;
  const std::uint64_t before = BytesReadSoFar();
  const auto partition = PartitionByContents({a, b}, 1 << 20, limits);
  EXPECT_LT(BytesReadSoFar() - before, 4096u);  // reading /proc/self/io itself counts
  EXPECT_TRUE(partition.stopped);
  EXPECT_TRUE(
      SplitByContents(
          {Record(tree.Root(), "a", "a", 1 << 20), Record(tree.Root(), "b", "b", 1 << 20)}, limits)
          .stopped);
}

}  // namespace
}  // namespace zwil::cli
