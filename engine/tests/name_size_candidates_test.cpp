// The candidates by name and size: which files of the contents criterion need a checksum, and when.
#include "name_size_candidates.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "name_table.h"

namespace zwil::testing {
namespace {

TEST(NameSizeCandidates, OnlyFilesWhoseNameAndSizeRepeatAreChecksummed) {
  NameTable names;
  // Files in the order they arrive, and what each arrival must ask for: "wait" (first of its
  // name and size), "this" (its own checksum), "both" (the waiting first one's and its own).
  struct Arrival {
    const char* name;
    std::int64_t size;
    const char* asks;
    int earlier;  // the file whose checksum is asked for with "both"
  };
  const std::vector<Arrival> arrivals = {
      {"a.txt", 10, "wait", -1}, {"b.txt", 10, "wait", -1}, {"a.txt", 20, "wait", -1},
      {"a.txt", 10, "both", 0},  {"a.txt", 10, "this", -1}, {"b.txt", 10, "both", 1},
      {"a.txt", 20, "both", 2},  {"c.txt", 0, "wait", -1},  {"a.txt", 10, "this", -1},
  };
  NameSizeCandidates index;
  std::deque<FileEntry> stored;
  for (std::size_t i = 0; i < arrivals.size(); ++i) {
    SCOPED_TRACE(i);
    FileEntry entry;
    entry.FoldedName = names.Intern(arrivals[i].name);
    entry.Size = arrivals[i].size;
    const NameSizeCandidates::Arrival arrival = index.Add(entry);
    // The caller stores the file and tells a waiting place where it went.
    FileEntry& kept = stored.emplace_back(entry);
    const std::string asks = arrivals[i].asks;
    if (asks == "wait") {
      ASSERT_NE(arrival.FirstOfNameAndSize, nullptr);
      arrival.FirstOfNameAndSize->Waiting = &kept;
    } else {
      EXPECT_EQ(arrival.FirstOfNameAndSize, nullptr);
    }
    EXPECT_EQ(arrival.ChecksumThis, asks != "wait");
    EXPECT_EQ(arrival.EarlierToChecksum,
              asks == "both" ? &stored[static_cast<std::size_t>(arrivals[i].earlier)] : nullptr);
  }
  EXPECT_EQ(index.Counted().Files, 9u);
  EXPECT_EQ(index.Counted().NamesAndSizes, 4u);
  EXPECT_EQ(index.Counted().Repeated, 3u);
  EXPECT_EQ(index.DebugLine(), "zwilscan::Index: 9 files, 4 names and sizes, 3 repeated");

  // A new search starts from nothing: the same name and size waits again.
  index.Clear();
  FileEntry again;
  again.FoldedName = names.Intern("a.txt");
  again.Size = 10;
  EXPECT_NE(index.Add(again).FirstOfNameAndSize, nullptr);
  EXPECT_EQ(index.Counted().Files, 1u);
}

}  // namespace
}  // namespace zwil::testing
