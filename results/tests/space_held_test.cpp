/*
 * Runs small lists of records through SpaceTally and compares the three totals, then checks the
 * wording of byte counts around the point where the short form appears.
 */
#include "space_held.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

namespace zwil::results {
namespace {

// One record, with its fields in the order SpaceTally::Add takes them.
struct File {
  std::uint32_t set;
  std::int64_t size;
  std::uint64_t device;
  std::uint64_t inode;
};

TEST(SpaceHeld, KeepsOneFileOfEachSetAndCountsEachFileOnce) {
  struct Case {
    const char* what;
    std::vector<File> files;
    SpaceHeld expected;
  };
  // Expected values are Sets, Files, BytesFreed. Where inode 11 is in two sets, set 1 keeps 10 and
  // frees 5 for 11; set 2 starts afresh, keeps 11 and frees 5 for 12, so 10 in all.
  const std::vector<Case> cases = {
      {"nothing found", {}, {0, 0, 0}},
      {"three copies free two", {{1, 100, 1, 10}, {1, 100, 1, 11}, {1, 100, 2, 12}}, {1, 3, 200}},
      {"a hard link of the kept file frees nothing",
       {{1, 100, 1, 10}, {1, 100, 1, 10}, {1, 100, 1, 11}},
       {1, 3, 100}},
      {"a second name of a removed copy is counted once",
       {{1, 7, 1, 10}, {1, 7, 1, 11}, {1, 7, 1, 11}},
       {1, 3, 7}},
      {"the same inode in two sets counts in each",
       {{1, 5, 1, 10}, {1, 5, 1, 11}, {2, 5, 1, 11}, {2, 5, 1, 12}},
       {2, 4, 10}},
      {"paths without identity are files of their own", {{1, 9, 0, 0}, {1, 9, 0, 0}}, {1, 2, 9}},
      {"empty files free nothing", {{1, 0, 1, 1}, {1, 0, 1, 2}}, {1, 2, 0}},
      {"sets of one name keep the first listed", {{3, 10, 1, 1}, {3, 30, 1, 2}}, {1, 2, 30}},
  };
  for (const auto& c : cases) {
    // A new tally for each case, since totals only grow.
    SpaceTally tally;
    for (const auto& f : c.files) tally.Add(f.set, f.size, f.device, f.inode);
    EXPECT_EQ(tally.Total().Sets, c.expected.Sets) << c.what;
    EXPECT_EQ(tally.Total().Files, c.expected.Files) << c.what;
    EXPECT_EQ(tally.Total().BytesFreed, c.expected.BytesFreed) << c.what;
  }
}

// Below 1024 the short form is left out. 1234567 / 1048576 is about 1.177 and is expected as 1.17,
// so the short form cuts off further digits and does not round.
TEST(SpaceHeld, BytesTextGivesTheExactNumberAndTheShortForm) {
  EXPECT_EQ(BytesText(0), "0 bytes");
  EXPECT_EQ(BytesText(1), "1 byte");
  EXPECT_EQ(BytesText(1023), "1,023 bytes");
  EXPECT_EQ(BytesText(1536), "1,536 bytes (1.50 KB)");
  EXPECT_EQ(BytesText(1234567), "1,234,567 bytes (1.17 MB)");
}

}  // namespace
}  // namespace zwil::results
