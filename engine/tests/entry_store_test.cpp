// The entry store: entries stay where they were stored, and the status of those stored with
// one is found again from the entry alone, over several chunks.
#include "entry_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace zwil {
namespace {

TEST(EntryStore, FindsTheStatusOfEachEntryStoredWithOne) {
  EntryStore store;
  std::vector<FileEntry*> stored;
  const auto timesOf = [](int i) {
    const auto n = static_cast<std::uint64_t>(i);
    return FileStatus{n + 1,  std::uint64_t{1} << 40,           0, n + 2,
                      {7, n}, static_cast<std::uint32_t>(i % 5)};
  };
  // The first chunk's entries have no times; after it, every third entry has.
  constexpr int kEntries = 200000;
  for (int i = 0; i < kEntries; ++i) {
    FileEntry entry;
    entry.Size = i;
    const FileStatus times = timesOf(i);
    stored.push_back(store.Add(entry, i > 60000 && i % 3 == 0 ? &times : nullptr));
  }
  EXPECT_EQ(store.Size(), std::size_t{kEntries});
  for (int i = 0; i < kEntries; ++i) {
    ASSERT_EQ(stored[i]->Size, i);
    const FileStatus expected = i > 60000 && i % 3 == 0 ? timesOf(i) : FileStatus{};
    const FileStatus found = EntryStore::StatusOf(*stored[i]);
    ASSERT_EQ(found.CreationTime, expected.CreationTime) << i;
    ASSERT_EQ(found.LastAccessTime, expected.LastAccessTime) << i;
    ASSERT_EQ(found.LastWriteTime, expected.LastWriteTime) << i;
    ASSERT_EQ(found.ChangeTime, expected.ChangeTime) << i;
    ASSERT_EQ(found.Identity, expected.Identity) << i;
    ASSERT_EQ(found.LinkCount, expected.LinkCount) << i;
  }
  // An entry made outside the store has no status to find.
  EXPECT_EQ(EntryStore::StatusOf(FileEntry{}).LastWriteTime, 0u);
  EXPECT_FALSE(EntryStore::StatusOf(FileEntry{}).Identity.Known());
}

TEST(EntryStore, KeepsTheEntriesOfEachStreamTogetherWithTheirTimes) {
  // Entries of seven streams, interleaved as a walk meets them, some with times.
  EntryStore store;
  constexpr int kEntries = 100000;
  constexpr int kStreams = 7;
  std::vector<FileEntry*> stored;
  for (int i = 0; i < kEntries; ++i) {
    FileEntry entry;
    entry.Size = i;
    FileStatus times;
    times.CreationTime = static_cast<platform::FileTime>(i);
    stored.push_back(store.Add(entry, i % 2 == 0 ? &times : nullptr,
                               static_cast<std::uint8_t>(i % kStreams * 30)));
  }
  for (int stream = 0; stream < kStreams; ++stream) {
    // Each next entry of a stream follows the one before it in memory, but where a chunk ends.
    int breaks = 0;
    for (int i = stream + kStreams; i < kEntries; i += kStreams) {
      if (stored[i] != stored[i - kStreams] + 1) ++breaks;
    }
    EXPECT_LT(breaks, kEntries / kStreams / 1000) << stream;
  }
  for (int i = 0; i < kEntries; ++i) {
    ASSERT_EQ(stored[i]->Size, i);
    ASSERT_EQ(EntryStore::StatusOf(*stored[i]).CreationTime,
              i % 2 == 0 ? static_cast<platform::FileTime>(i) : 0)
        << i;
  }
}

}  // namespace
}  // namespace zwil
