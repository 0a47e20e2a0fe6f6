// The grouping stage fed with file entries: the results of each kind and criterion, their
// order, the sets they form, and a file whose checksum comes after it was grouped.
#include "duplicate_grouping.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_store.h"
#include "name_table.h"

namespace zwil::testing {
namespace {

using ::testing::ElementsAre;
using Results = DuplicateGrouping::Results;

class DuplicateGroupingTest : public ::testing::Test {
 protected:
  FileEntry* Entry(const char* name, std::int64_t size, std::uint32_t crc, bool failed = false) {
    FileEntry entry;
    entry.FileName = names_.Intern(name);
    entry.FoldedName = entry.FileName;
    entry.Size = size;
    entry.Crc = crc;
    entry.ChecksumFailed = failed;
    return store_.Add(entry);
  }
  // Adds `entries` in order and appends what each reveals, as the engine does.
  void AddAll(const std::vector<FileEntry*>& entries) {
    for (FileEntry* entry : entries) {
      const DuplicateGrouping::Revealed revealed = grouping_.Add(entry, results_);
      if (revealed.GroupFirst != nullptr) results_.push_back(revealed.GroupFirst);
      if (revealed.Entry != nullptr) results_.push_back(revealed.Entry);
    }
  }

  NameTable names_;
  EntryStore store_;
  DuplicateGrouping grouping_;
  Results results_;
};

TEST_F(DuplicateGroupingTest, AfterTheWalkEachCriterionGroupsInRecordOrder) {
  FileEntry* b1 = Entry("b.dat", 5, 1);
  FileEntry* a10 = Entry("a.txt", 10, 7);
  FileEntry* b2 = Entry("b.dat", 5, 2);
  FileEntry* a20 = Entry("a.txt", 20, 7);
  FileEntry* a10again = Entry("a.txt", 10, 7);
  FileEntry* b1again = Entry("b.dat", 5, 1);
  FileEntry* c1 = Entry("c", 1, 0xFFFFFFFFu, true);
  FileEntry* c2 = Entry("c", 1, 0xFFFFFFFFu, true);
  const std::vector<FileEntry*> met = {b1, a10, b2, a20, a10again, b1again, c1, c2};
  using Sets = DuplicateGrouping::Sets;
  struct Case {
    std::int32_t mode;
    Results results;
    Sets sets;
  };
  const Case cases[] = {
      // Name only: one group per name, ordered inside by size and checksum.
      {0,
       {a10, a10again, a20, b1, b1again, b2, c1, c2},
       {{a10, a10again, a20}, {b1, b1again, b2}, {c1, c2}}},
      // Name and size: the unreadable files still have a size.
      {1, {a10, a10again, b1, b1again, b2, c1, c2}, {{a10, a10again}, {b1, b1again, b2}, {c1, c2}}},
      // Name, size and checksum: unreadable files are never duplicates.
      {2, {a10, a10again, b1, b1again}, {{a10, a10again}, {b1, b1again}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    grouping_.Clear();
    grouping_.SetCriterion(DuplicateGrouping::kAfterWalk, c.mode);
    Results results;
    AddAll(met);
    EXPECT_TRUE(results_.empty());  // nothing is revealed before the walk is done
    std::size_t counted = 0;
    grouping_.GroupAfterWalk(results, [&](std::size_t added) { counted += added; });
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(counted, results.size());
    EXPECT_EQ(grouping_.SetsOf(results), c.sets);
    std::vector<std::uint32_t> sizes;
    for (const auto& set : c.sets) sizes.push_back(static_cast<std::uint32_t>(set.size()));
    EXPECT_EQ(grouping_.GroupSizes(), sizes);
    EXPECT_EQ(grouping_.Counted().Groups, c.sets.size());
    EXPECT_EQ(grouping_.Counted().Duplicates, c.results.size());
  }
  EXPECT_EQ(grouping_.DebugLine(), "zwilscan::Grouping: 8 files, 2 groups, 4 duplicates");
  // Grouped onto results left by an earlier run, the groups are not all the results.
  Results earlier = {a10};
  grouping_.GroupAfterWalk(earlier, [](std::size_t) {});
  EXPECT_EQ(earlier.size(), 5u);
  EXPECT_TRUE(grouping_.GroupSizes().empty());
}

TEST_F(DuplicateGroupingTest, IncrementallyAGroupIsReportedWhenItsSecondFileArrives) {
  grouping_.SetCriterion(DuplicateGrouping::kIncremental, 2);
  FileEntry* b1 = Entry("b.dat", 5, 1);
  FileEntry* a1 = Entry("a.txt", 5, 1);
  FileEntry* a2 = Entry("a.txt", 5, 1);
  FileEntry* bad1 = Entry("b.dat", 5, 0xFFFFFFFFu, true);
  FileEntry* bad2 = Entry("b.dat", 5, 0xFFFFFFFFu, true);
  FileEntry* b2 = Entry("b.dat", 5, 1);
  FileEntry* a3 = Entry("a.txt", 5, 1);
  AddAll({b1, a1, a2, bad1, bad2, b2, a3});
  // The earliest file of a group comes just before the one that revealed the group.
  EXPECT_THAT(results_, ElementsAre(a1, a2, b1, b2, a3));
  // Sets are ordered by when their first file was met, not by when they were revealed.
  EXPECT_EQ(grouping_.SetsOf(results_), (DuplicateGrouping::Sets{{b1, b2}, {a1, a2, a3}}));
  EXPECT_EQ(grouping_.Counted().Groups, 2u);
  EXPECT_EQ(grouping_.Counted().Duplicates, 5u);
}

TEST_F(DuplicateGroupingTest, AFileChecksummedAfterItWasGroupedMatchesByItsNewRecord) {
  grouping_.SetCriterion(DuplicateGrouping::kIncremental, 2);
  // The first file of its name and size waits unchecksummed, then gets its checksum once a
  // second file of that name and size arrives.
  FileEntry* waiting = Entry("x.bin", 3, 0);
  AddAll({waiting});
  const RecordKey old = RecordKey::Of(*waiting);
  waiting->Crc = 9;
  grouping_.Rekey(old, *waiting);
  FileEntry* second = Entry("x.bin", 3, 9);
  AddAll({second});
  EXPECT_THAT(results_, ElementsAre(waiting, second));
}

}  // namespace
}  // namespace zwil::testing
