// What each record tells of its file beyond its name, size and times: how many names it has,
// its device and inode and the last change of its status, all as the walk met it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "support/engine_fixture.h"

namespace zwil::testing {
namespace {

using FileStatusInRecords = EngineTest;

// The record of a file as zwil_record_get fills it for a caller of `structSize` bytes, the
// bytes past them left as they were.
std::vector<unsigned char> RecordBytes(std::int32_t index, std::uint32_t structSize) {
  std::vector<unsigned char> bytes(sizeof(ZwilRecord), 0xA5);
  std::memcpy(bytes.data(), &structSize, sizeof structSize);
  EXPECT_EQ(zwil_record_get(index, reinterpret_cast<ZwilRecord*>(bytes.data()), nullptr, 0),
            ZWIL_OK);
  return bytes;
}

std::uint64_t FileTimeOf(const struct timespec& time) {
  return (static_cast<std::uint64_t>(time.tv_sec) + 11644473600ULL) * 10000000ULL +
         static_cast<std::uint64_t>(time.tv_nsec) / 100;
}

TEST_F(FileStatusInRecords, TellWhichFileEachIsAsTheWalkMetIt) {
  const std::string first = tree_.File("r1/a.txt", "abc");
  const std::string second = tree_.File("r2/a.txt", "abc");
  tree_.Directory("r3");
  ASSERT_EQ(::link(first.c_str(), tree_.Path("r3/a.txt").c_str()), 0);
  struct stat firstStatus {};
  struct stat secondStatus {};
  ASSERT_EQ(::stat(first.c_str(), &firstStatus), 0);
  ASSERT_EQ(::stat(second.c_str(), &secondStatus), 0);
  const struct stat* expected[] = {&firstStatus, &secondStatus, &firstStatus};
  const struct {
    std::int32_t mode;
    std::int32_t detail;
    bool read;
  } cases[] = {
      {ZWIL_MATCH_NAME, 0, false},
      {ZWIL_MATCH_NAME, 1, true},
      {ZWIL_MATCH_SIZE, 0, true},
      {ZWIL_MATCH_CONTENT, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("mode " + std::to_string(c.mode) + ", detail " + std::to_string(c.detail));
    RunSearch({.Roots = {tree_.Path("r1"), tree_.Path("r2"), tree_.Path("r3")},
               .Mode = c.mode,
               .Detail = c.detail});
    ASSERT_EQ(zwil_record_count(), 3);
    for (std::int32_t i = 0; i < 3; ++i) {
      ZwilRecord record{};
      record.StructSize = sizeof record;
      ASSERT_EQ(zwil_record_get(i, &record, nullptr, 0), ZWIL_OK);
      const struct stat& status = *expected[i];
      EXPECT_EQ(record.LinkCount, c.read ? status.st_nlink : 0u) << i;
      EXPECT_EQ(record.Device, c.read ? status.st_dev : 0u) << i;
      EXPECT_EQ(record.Inode, c.read ? status.st_ino : 0u) << i;
      EXPECT_EQ(record.ChangeTime, c.read ? FileTimeOf(status.st_ctim) : 0u) << i;
      EXPECT_EQ(record.LastWriteTime, c.read ? FileTimeOf(status.st_mtim) : 0u) << i;
      EXPECT_EQ(record.Reserved2, 0u);
      // A caller built against the record before these fields gets its 56 bytes as before.
      const auto whole = RecordBytes(i, sizeof(ZwilRecord));
      const auto older = RecordBytes(i, 56);
      EXPECT_TRUE(std::equal(older.begin() + 4, older.begin() + 56, whole.begin() + 4));
      EXPECT_TRUE(std::all_of(older.begin() + 56, older.end(), [](auto b) { return b == 0xA5; }));
    }
    // The reader of many records fills the same fields.
    ZwilRecord all[3];
    ASSERT_EQ(zwil_records_get(0, 3, all, sizeof(ZwilRecord), nullptr, 0), 3);
    EXPECT_EQ(all[2].Inode, c.read ? firstStatus.st_ino : 0u);
    EXPECT_EQ(all[2].LinkCount, c.read ? 2u : 0u);
  }
}

}  // namespace
}  // namespace zwil::testing
