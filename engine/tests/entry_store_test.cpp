// The entry store: entries stay where they were stored, and the times of those stored with
// times are found again from the entry alone, over several chunks.
#include "entry_store.h"

#include <gtest/gtest.h>

#include <vector>

namespace zwil {
namespace {

TEST(EntryStore, FindsTheTimesOfEachEntryStoredWithThem) {
  EntryStore store;
  std::vector<FileEntry*> stored;
  const auto timesOf = [](int i) {
    return FileTimes{static_cast<platform::FileTime>(i) + 1, std::uint64_t{1} << 40, 0};
  };
  // The first chunk's entries have no times; after it, every third entry has.
  constexpr int kEntries = 200000;
  for (int i = 0; i < kEntries; ++i) {
    FileEntry entry;
    entry.Size = i;
    const FileTimes times = timesOf(i);
    stored.push_back(store.Add(entry, i > 60000 && i % 3 == 0 ? &times : nullptr));
  }
  EXPECT_EQ(store.Size(), std::size_t{kEntries});
  for (int i = 0; i < kEntries; ++i) {
    ASSERT_EQ(stored[i]->Size, i);
    const FileTimes expected = i > 60000 && i % 3 == 0 ? timesOf(i) : FileTimes{};
    const FileTimes found = EntryStore::TimesOf(*stored[i]);
    ASSERT_EQ(found.CreationTime, expected.CreationTime) << i;
    ASSERT_EQ(found.LastAccessTime, expected.LastAccessTime) << i;
    ASSERT_EQ(found.LastWriteTime, expected.LastWriteTime) << i;
  }
  // An entry made outside the store has no times to find.
  EXPECT_EQ(EntryStore::TimesOf(FileEntry{}).LastWriteTime, 0u);
}

}  // namespace
}  // namespace zwil
