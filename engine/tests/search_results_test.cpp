// What a search finds, in which order, and the records it hands out.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "file_time_text.h"
#include "support/engine_fixture.h"

namespace zwil::testing {
namespace {

using ::testing::ElementsAreArray;

// Runs whole searches over files in a temporary tree and compares the records handed back, their
// order and the progress counts. The fixture makes three roots whose files agree by name, by size
// or by contents to different degrees, so each criterion gives its own list. Tests that need other
// files add directories of their own and pass only those as roots, which keeps the shared files
// out. The incremental tests also depend on a global log pointer, set before the search and
// cleared after it.
class SearchResults : public EngineTest {
 protected:
  // Three roots, walked in this order:
  //   r1: Readme.TXT (20 bytes), b.dat "xxxxx", unique.bin
  //   r2: README.txt (10 bytes "0123456789"), B.DAT "yyyyy"
  //   r3: readme.txt (10 bytes "0123456789"), b.dat "xxxxx"
  void SetUp() override {
    EngineTest::SetUp();
    tree_.File("r1/Readme.TXT", "01234567890123456789");
    // All three b.dat files are five bytes long, so name and size cannot part them; only the
    // contents criterion drops B.DAT.
    tree_.File("r1/b.dat", "xxxxx");
    tree_.File("r1/unique.bin", "u");
    tree_.File("r2/README.txt", "0123456789");
    tree_.File("r2/B.DAT", "yyyyy");
    tree_.File("r3/readme.txt", "0123456789");
    tree_.File("r3/b.dat", "xxxxx");
  }
  std::vector<std::string> Roots() const {
    return {tree_.Path("r1"), tree_.Path("r2"), tree_.Path("r3")};
  }
  // Builds the "directory|name" form that the tests compare with the output of Describe.
  std::string At(const char* root, const char* name) const { return tree_.Path(root) + "|" + name; }
};

TEST_F(SearchResults, OrderInEveryCriterionWithAndWithoutDetails) {
  struct Case {
    std::int32_t mode;
    std::int32_t detail;
    std::vector<std::string> expected;
  };
  // unique.bin has no partner and so appears in no list. Where sizes tie, the walk order holds:
  // with details the two 10-byte readmes stay r2 before r3, and the 20-byte one from r1 moves
  // behind them.
  const Case cases[] = {
      // Name only: groups by folded name, members in the order met.
      {0,
       0,
       {At("r1", "b.dat"), At("r2", "B.DAT"), At("r3", "b.dat"), At("r1", "Readme.TXT"),
        At("r2", "README.txt"), At("r3", "readme.txt")}},
      // Name only with details: still grouped by name, ordered by size inside a group.
      {0,
       1,
       {At("r1", "b.dat"), At("r2", "B.DAT"), At("r3", "b.dat"), At("r2", "README.txt"),
        At("r3", "readme.txt"), At("r1", "Readme.TXT")}},
      // Name and size: the 20-byte readme has no partner.
      {1,
       0,
       {At("r1", "b.dat"), At("r2", "B.DAT"), At("r3", "b.dat"), At("r2", "README.txt"),
        At("r3", "readme.txt")}},
      // Contents: B.DAT differs from the two b.dat.
      {2,
       0,
       {At("r1", "b.dat"), At("r3", "b.dat"), At("r2", "README.txt"), At("r3", "readme.txt")}},
  };
  for (const auto& c : cases) {
    const auto records = RunSearch(
        {.Roots = Roots(), .Kind = ZWIL_KIND_AFTER_WALK, .Mode = c.mode, .Detail = c.detail});
    EXPECT_THAT(Describe(records), ElementsAreArray(c.expected))
        << "mode " << c.mode << " detail " << c.detail;
    // The file count takes in files without a partner, while the duplicate count includes the
    // first member of each group: 6, 6, 5 and 4 over the four cases.
    const SearchInfo info = CurrentProgress();
    EXPECT_EQ(info.FileCount, 7u);
    EXPECT_EQ(info.DuplicateCount, records.size());
    EXPECT_EQ(info.Reserved, 0u);
  }
}

TEST_F(SearchResults, RecordsCarryTextsSizesAndTimesOnlyWhenRead) {
  auto records =
      RunSearch({.Roots = Roots(), .Kind = ZWIL_KIND_AFTER_WALK, .Mode = ZWIL_MATCH_SIZE});
  ASSERT_FALSE(records.empty());
  // The three b.dat records come first and the 20-byte Readme.TXT has dropped out, so index 3 is
  // the readme of r2.
  const DuplicatedFileInfo& readme = records[3];
  EXPECT_STREQ(readme.FileName, "README.txt");
  EXPECT_STREQ(readme.FoldedName, "readme.txt");
  EXPECT_STREQ(readme.Directory, tree_.Path("r2").c_str());
  EXPECT_EQ(readme.SizeLow, 10u);
  EXPECT_EQ(readme.SizeHigh, 0u);
  EXPECT_STREQ(readme.SizeText, "10 bytes");
  EXPECT_EQ(std::string(readme.LastWriteTimeText).size(), 16u);  // "YYYY/MM/DD hh:mm"
  EXPECT_EQ(readme.Reserved, 0u);

  // Name only without details: no attributes are read.
  records = RunSearch({.Roots = Roots(), .Kind = ZWIL_KIND_AFTER_WALK, .Mode = ZWIL_MATCH_NAME});
  // Without this check an empty result would let the loop below pass having tested nothing.
  ASSERT_FALSE(records.empty());
  for (const auto& record : records) {
    // None of the files is empty, so a zero here means the size was not read.
    EXPECT_EQ(record.SizeLow, 0u);
    EXPECT_EQ(record.SizeHigh, 0u);
    EXPECT_STREQ(record.SizeText, "0 bytes");
  }
}

TEST_F(SearchResults, EachRecordShowsItsOwnTimeAndSize) {
  // Records built one after another must not carry over each other's texts.
  const std::string older = tree_.File("t1/same.txt", "1");
  // This file keeps the time at which it was just written, so its time text must differ from the
  // one set on the older file.
  const std::string newer = tree_.File("t2/same.txt", "12345");
  const timespec times[2] = {{981173100, 0}, {981173100, 0}};  // 2001-02-03 04:05:00 UTC
  ASSERT_EQ(::utimensat(AT_FDCWD, older.c_str(), times, 0), 0);
  const auto records = RunSearch(
      {.Roots = {tree_.Path("t1"), tree_.Path("t2")}, .Mode = ZWIL_MATCH_NAME, .Detail = 1});
  ASSERT_EQ(records.size(), 2u);
  char expected[20];
  // File time counts 100-nanosecond steps from 1601, hence the factor and the offset. Formatting
  // the expected value, rather than writing it out, spares the test from assuming a time zone.
  FormatFileTime(981173100ULL * 10000000ULL + 116444736000000000ULL, expected);
  EXPECT_STREQ(records[0].LastWriteTimeText, expected);
  EXPECT_STRNE(records[1].LastWriteTimeText, expected);
  EXPECT_STREQ(records[0].SizeText, "1 bytes");
  EXPECT_STREQ(records[1].SizeText, "5 bytes");
}

TEST_F(SearchResults, CurrentFileRecordHoldsTheFullPath) {
  // A file of a longer name and path published before leaves nothing behind.
  tree_.File("a-longer-directory/with-a-much-longer-file-name.txt");
  // This search leaves a longer name and path in the current file record, which the next search
  // must overwrite completely.
  RunSearch({.Roots = {tree_.Path("a-longer-directory")}, .Mode = ZWIL_MATCH_SIZE, .Detail = 1});
  tree_.File("single/last.txt");
  RunSearch({.Roots = {tree_.Path("single")}});
  DuplicatedFileInfo current;
  ASSERT_EQ(ZwilGetCurrentSearchResult(&current), 0);
  // Zero-filled first, because memcmp compares every byte: anything left behind a terminator by
  // the longer name would make the records differ.
  DuplicatedFileInfo expected{};
  std::strcpy(expected.FileName, "last.txt");
  // Unlike the records of the results, where Directory is the directory alone, this one holds the
  // path with the file name.
  std::strcpy(expected.Directory, tree_.Path("single/last.txt").c_str());
  EXPECT_EQ(std::memcmp(&current, &expected, sizeof current), 0)
      << current.FileName << " | " << current.Directory;
  EXPECT_STREQ(CurrentProgress().SearchPath, (tree_.Path("single") + "/*.*").c_str());
}

TEST_F(SearchResults, SizeBeyondFourGibibytesSplitsIntoHalves) {
  for (const char* dir : {"big1", "big2"}) {
    const std::string path = tree_.File(std::string(dir) + "/sparse.img");
    // Truncating upwards makes a sparse file of 2^32 bytes that takes hardly any disk space. That
    // size is one more than the low half can hold, so the low half is 0 and the high half 1.
    ASSERT_EQ(::truncate(path.c_str(), 4294967296LL), 0);
  }
  const auto records =
      RunSearch({.Roots = {tree_.Path("big1"), tree_.Path("big2")}, .Mode = ZWIL_MATCH_SIZE});
  ASSERT_EQ(records.size(), 2u);
  EXPECT_EQ(records[0].SizeLow, 0u);
  EXPECT_EQ(records[0].SizeHigh, 1u);
  EXPECT_STREQ(records[0].SizeText, "4.00 GB");
}

// Incremental kind: the callback sees each duplicate as it is found.
struct CallbackLog {
  // Entries of both lists at the same index come from the same call.
  std::vector<std::string> calls;
  std::vector<std::uint32_t> counts;
};
// The callback signature has no argument for caller data, so the log is reached through this
// pointer. It must be set before a search that uses RecordCall.
CallbackLog* callbackLog = nullptr;

std::int32_t RecordCall(std::int32_t event, DuplicatedFileInfo* file, SearchInfo* progress) {
  callbackLog->calls.push_back(std::to_string(event) + ":" + file->Directory + "|" +
                               file->FileName);
  // The count is copied during the call, so the list shows how it stood at each report and not
  // just at the end.
  callbackLog->counts.push_back(progress->DuplicateCount);
  // Zero lets the search go on, as the three calls in the test below show.
  return 0;
}

// The x.txt of k1 becomes a duplicate through k2, and both are reported; k4 then adds a single
// call for itself. y.txt never finds a partner and gets no call.
TEST_F(SearchResults, IncrementalKindReportsGroupsInTheOrderFound) {
  tree_.File("k1/x.txt");
  tree_.File("k2/X.TXT");
  tree_.File("k3/y.txt");
  tree_.File("k4/x.txt");
  CallbackLog log;
  callbackLog = &log;
  const auto records =
      RunSearch({.Roots = {tree_.Path("k1"), tree_.Path("k2"), tree_.Path("k3"), tree_.Path("k4")},
                 .Kind = ZWIL_KIND_INCREMENTAL,
                 .Mode = ZWIL_MATCH_NAME,
                 .Callback = RecordCall});
  // The log is a local of this test, so the global must not go on pointing to it.
  callbackLog = nullptr;
  const std::vector<std::string> expected = {"1:" + tree_.Path("k1") + "|x.txt",
                                             "1:" + tree_.Path("k2") + "|X.TXT",
                                             "1:" + tree_.Path("k4") + "|x.txt"};
  EXPECT_THAT(log.calls, ElementsAreArray(expected));
  EXPECT_THAT(log.counts, ElementsAreArray({1u, 2u, 3u}));
  ASSERT_EQ(records.size(), 3u);
  EXPECT_STREQ(records[2].Directory, tree_.Path("k4").c_str());
}

// All three files share name and size, four bytes each, so only the contents can keep c2 out of
// the pair.
TEST_F(SearchResults, IncrementalKindInContentsCriterionPairsOnlyEqualContents) {
  tree_.File("c1/a.txt", "same");
  tree_.File("c2/a.txt", "diff");
  tree_.File("c3/a.txt", "same");
  const auto records = RunSearch({.Roots = {tree_.Path("c1"), tree_.Path("c2"), tree_.Path("c3")},
                                  .Kind = ZWIL_KIND_INCREMENTAL,
                                  .Mode = ZWIL_MATCH_CONTENT});
  EXPECT_THAT(Describe(records),
              ElementsAreArray({tree_.Path("c1") + "|a.txt", tree_.Path("c3") + "|a.txt"}));
}

// The same roots and criterion give four records in the after-walk kind; here the walk still
// counts all seven files.
TEST_F(SearchResults, OtherKindsCountButGroupNothing) {
  const auto records = RunSearch({.Roots = Roots(), .Kind = 2, .Mode = ZWIL_MATCH_CONTENT});
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(CurrentProgress().FileCount, 7u);
  EXPECT_EQ(CurrentProgress().DuplicateCount, 0u);
}

}  // namespace
}  // namespace zwil::testing
