// The result set: the records read at the cursor, and the numbering of sets.
#include "result_set.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zwil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Runs a ResultSet through reading and numbering, checking that the cursor hands out records in
// the order added and that the set records can be renumbered or cleared while the results stay.
// The set holds addresses of entries, not copies, so the entries here are locals that outlive
// their use. This matcher compares those addresses, which keeps files of equal name and size, such
// as a1 and a2, apart.
MATCHER_P2(IsSetRecord, entry, number, "") {
  return arg.Entry == entry && arg.SetNumber == static_cast<std::uint32_t>(number);
}

FileEntry Named(const char* name, std::int64_t size = 0) {
  FileEntry entry;
  entry.FileName = name;
  entry.FoldedName = name;
  entry.Directory = "/d";
  entry.Size = size;
  return entry;
}

TEST(ResultSet, TheCursorReadsTheResultsInOrderAndRewinds) {
  const FileEntry a = Named("a", 3);
  const FileEntry b = Named("b", 4);
  ResultSet results;
  results.Append(a);
  // Both ways of adding have to show in Count() and at the cursor, which makes two results here.
  results.Entries().push_back(&b);  // as the grouping adds, then counts
  results.CountAdded(1);
  EXPECT_EQ(results.Count(), 2u);

  // Reads from wherever the cursor stands to the end, so a second call finds nothing until Rewind.
  const auto readAll = [&] {
    std::vector<std::string> names;
    DuplicatedFileInfo record;
    while (results.Next(record)) names.emplace_back(record.FileName);
    return names;
  };
  EXPECT_THAT(readAll(), ElementsAre("a", "b"));
  EXPECT_THAT(readAll(), IsEmpty());
  results.Rewind();
  EXPECT_THAT(readAll(), ElementsAre("a", "b"));

  results.Clear();
  EXPECT_EQ(results.Count(), 0u);
  EXPECT_THAT(readAll(), IsEmpty());
}

TEST(ResultSet, SetsAreNumberedFromOne) {
  const FileEntry a1 = Named("a", 1), a2 = Named("a", 1), a3 = Named("a", 2), b1 = Named("b");
  ResultSet results;
  for (const FileEntry* entry : {&a1, &a2, &a3, &b1}) results.Append(*entry);

  // Runs: here a new set wherever the size changes.
  results.NumberRuns([](const FileEntry& previous, const FileEntry& entry) {
    // Sizes 1, 1, 2 and 0 give sets 1, 1, 2 and 3; the names play no part.
    return previous.Size != entry.Size;
  });
  EXPECT_THAT(results.SetRecords(), ElementsAre(IsSetRecord(&a1, 1), IsSetRecord(&a2, 1),
                                                IsSetRecord(&a3, 2), IsSetRecord(&b1, 3)));
  EXPECT_EQ(results.SetCount(), 3u);

  // Sets of given sizes, which must cover the results exactly.
  EXPECT_FALSE(results.NumberSetsOfSizes({2, 1}));
  // 2 + 1 covers three of the four results; the refused call also drops the numbering made before.
  EXPECT_THAT(results.SetRecords(), IsEmpty());
  EXPECT_TRUE(results.NumberSetsOfSizes({3, 1}));
  EXPECT_THAT(results.SetRecords(), ElementsAre(IsSetRecord(&a1, 1), IsSetRecord(&a2, 1),
                                                IsSetRecord(&a3, 1), IsSetRecord(&b1, 2)));

  // Given sets replace the numbering; the results stay.
  results.NumberSets({{&b1, &a3}, {&a2, &a1}});
  // Given sets keep their own order: b1 is last among the results yet stands first in set 1.
  EXPECT_THAT(results.SetRecords(), ElementsAre(IsSetRecord(&b1, 1), IsSetRecord(&a3, 1),
                                                IsSetRecord(&a2, 2), IsSetRecord(&a1, 2)));
  EXPECT_EQ(results.DebugLine(), "zwilscan::Results: 4 results, 2 sets, 4 set records");

  results.ClearSets();
  EXPECT_THAT(results.SetRecords(), IsEmpty());
  EXPECT_EQ(results.SetCount(), 0u);
  EXPECT_EQ(results.Count(), 4u);
}

}  // namespace
}  // namespace zwil::testing
