#include "duplicate_groups.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace zwil::cli {
namespace {

// A list of numbered sets held by the test, read through functions shaped like
// zwil_record_count and zwil_records_get.
struct FakeRecord {
  std::uint32_t set;
  std::string name;
  std::string folded;
  std::string directory;
  std::int64_t size;
  std::uint64_t lastWriteTime;
  std::int32_t failure;  // a result other than ZWIL_OK to give instead of the record, or 0
};

std::vector<FakeRecord> fakeList;
std::int32_t fakeCount = 0;
std::vector<std::uint32_t> bufferSizesSeen;

std::int32_t FakeCount() {
  return fakeCount;
}

// As the engine does: records from `first` on while their texts fit, at least one; a record
// marked with a failure ends the batch before it, or fails the call when it comes first.
std::int32_t FakeGetMany(std::int32_t first, std::int32_t count, ZwilRecord* records,
                         std::uint32_t recordSize, char* texts, std::uint32_t size) {
  bufferSizesSeen.push_back(size);
  EXPECT_EQ(recordSize, sizeof(ZwilRecord));
  if (first < 0 || static_cast<std::size_t>(first) > fakeList.size()) return ZWIL_E_RANGE;
  std::uint32_t used = 0;
  std::int32_t copied = 0;
  for (std::size_t i = static_cast<std::size_t>(first); i < fakeList.size() && copied < count;
       ++i, ++copied) {
    const FakeRecord& fake = fakeList[i];
    if (fake.failure != 0) return copied > 0 ? copied : fake.failure;
    const std::string all = fake.name + '\0' + fake.folded + '\0' + fake.directory + '\0';
    if (copied > 0 && used + all.size() > size) break;
    ZwilRecord& record = records[copied];
    record = ZwilRecord{};
    record.StructSize = sizeof(ZwilRecord);
    record.SetNumber = fake.set;
    record.Size = fake.size;
    record.LastWriteTime = fake.lastWriteTime;
    record.NameLength = static_cast<std::uint32_t>(fake.name.size());
    record.FoldedNameLength = static_cast<std::uint32_t>(fake.folded.size());
    record.DirectoryLength = static_cast<std::uint32_t>(fake.directory.size());
    if (all.size() > size) {
      if (size != 0) texts[0] = '\0';
      return ZWIL_E_SPACE;
    }
    std::memcpy(texts + used, all.data(), all.size());
    used += static_cast<std::uint32_t>(all.size());
  }
  return copied;
}

std::vector<SetFile> ReadAll() {
  std::vector<SetFile> files;
  SetReader reader(FakeCount, FakeGetMany);
  for (SetFile file; reader.Next(file);) files.push_back(file);
  return files;
}

TEST(SetReader, ReadsEveryRecordWholeGrowingItsBufferForLongTexts) {
  // A directory longer than the whole texts buffer, between short ones: the batch before it
  // ends short of it, the buffer grows to what its lengths ask for, and the texts of the
  // records after it still come whole.
  const std::string deep = "/srv/" + std::string(100000, 'd');
  fakeList = {
      {1, "A.txt", "a.txt", "/x", 3, 11, 0},
      {1, "a.TXT", "a.txt", deep, 3, 12, 0},
      {2, "b", "b", "/", 1ll << 40, 13, 0},
      {2, "b", "b", "/y/", 1ll << 40, 14, 0},
  };
  fakeCount = static_cast<std::int32_t>(fakeList.size());
  bufferSizesSeen.clear();
  const std::vector<SetFile> files = ReadAll();
  ASSERT_EQ(files.size(), 4u);
  const struct {
    std::uint32_t set;
    std::string name, directory, path;
    std::int64_t size;
    std::uint64_t time;
  } expected[] = {
      {1, "A.txt", "/x", "/x/A.txt", 3, 11},
      {1, "a.TXT", deep, deep + "/a.TXT", 3, 12},
      {2, "b", "/", "/b", 1ll << 40, 13},
      {2, "b", "/y/", "/y/b", 1ll << 40, 14},
  };
  for (std::size_t i = 0; i < files.size(); ++i) {
    EXPECT_EQ(files[i].set, expected[i].set) << i;
    EXPECT_EQ(files[i].name, expected[i].name) << i;
    EXPECT_EQ(files[i].directory, expected[i].directory) << i;
    EXPECT_EQ(FullPath(files[i]), expected[i].path) << i;
    EXPECT_EQ(files[i].size, expected[i].size) << i;
    EXPECT_EQ(files[i].lastWriteTime, expected[i].time) << i;
  }
  // A batch that ends before the long record, a call refused for want of room, one with
  // exactly the room asked that again ends after the long record, and one for the rest.
  const std::uint32_t longTexts = static_cast<std::uint32_t>(5 + 5 + deep.size() + 3);
  EXPECT_THAT(bufferSizesSeen,
              ::testing::ElementsAre(bufferSizesSeen[0], bufferSizesSeen[0], longTexts, longTexts));
  EXPECT_LT(bufferSizesSeen[0], longTexts);
}

TEST(RecordReader, HandsOutWholeBatchesWhoseTextsStayValidTogether) {
  // 600 records in batches of at most 256: every view of a batch still reads its own texts
  // after the whole batch was handed out, and the batches together are the list in order.
  fakeList.clear();
  for (int i = 0; i < 600; ++i) {
    const std::string name = "f" + std::to_string(i);
    fakeList.push_back(
        {static_cast<std::uint32_t>(i / 2 + 1), name, name, "/d" + std::to_string(i % 7), i, 0, 0});
  }
  fakeCount = static_cast<std::int32_t>(fakeList.size());
  results::RecordReader reader(FakeCount, FakeGetMany);
  std::vector<results::RecordView> views;
  std::size_t next = 0;
  std::size_t batches = 0;
  while (reader.NextBatch(views)) {
    ++batches;
    for (const results::RecordView& view : views) {
      ASSERT_LT(next, fakeList.size());
      EXPECT_EQ(view.name, fakeList[next].name);
      EXPECT_EQ(view.directory, fakeList[next].directory);
      EXPECT_EQ(view.record->SetNumber, fakeList[next].set);
      ++next;
    }
  }
  EXPECT_EQ(next, fakeList.size());
  EXPECT_EQ(batches, 3u);
  EXPECT_FALSE(reader.NextBatch(views));
  EXPECT_TRUE(views.empty());
}

TEST(SetReader, ReadsAListThatCannotBeReadAsEmptyAndSkipsRecordsItCannotGet) {
  fakeList = {{1, "x", "x", "/a", 0, 0, 0}, {1, "x", "x", "/b", 0, 0, ZWIL_E_ARGUMENT}};
  for (const std::int32_t count : {ZWIL_E_BUSY, ERR_NO_ENGINE, 0}) {
    fakeCount = count;
    EXPECT_TRUE(ReadAll().empty()) << count;
  }
  // A count larger than the list ends where the list does; the record that cannot be read is
  // skipped alone.
  fakeCount = 1000;
  bufferSizesSeen.clear();
  const auto files = ReadAll();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0].directory, "/a");
  EXPECT_EQ(bufferSizesSeen.size(), 3u);
}

}  // namespace
}  // namespace zwil::cli
