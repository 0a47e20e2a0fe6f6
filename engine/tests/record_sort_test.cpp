// The record order: the ranked sort agrees with a plain stable sort by RecordLess.
#include "record_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>

namespace zwil {
namespace {

TEST(SortInRecordOrder, AgreesWithAStableSortByRecord) {
  std::mt19937 random(7);
  const char* names[] = {"a", "b", "ab", "a\xff", "\xe5\x86\x99", "", "report1", "report10"};
  std::deque<FileEntry> storage;
  std::vector<FileEntry*> entries;
  for (int i = 0; i < 5000; ++i) {
    FileEntry entry;
    // Equal names in separate texts, so that nothing hangs on the texts' addresses.
    static std::deque<std::string> texts;
    texts.emplace_back(names[random() % std::size(names)]);
    entry.FoldedName = texts.back().c_str();
    entry.FileName = entry.FoldedName;
    entry.Size = static_cast<std::int64_t>(random() % 4) - 1;  // a negative size too
    entry.Crc = random() % 2 == 0 ? 0u : 0xFFFFFFFFu;
    entry.ChecksumFailed = random() % 5 == 0;
    storage.push_back(entry);
    entries.push_back(&storage.back());
  }
  std::vector<FileEntry*> expected = entries;
  std::stable_sort(expected.begin(), expected.end(),
                   [](const FileEntry* a, const FileEntry* b) { return RecordLess(*a, *b); });
  const std::vector<std::uint32_t> ranks = SortInRecordOrder(entries);
  EXPECT_EQ(entries, expected);
  ASSERT_EQ(ranks.size(), entries.size());
  for (std::size_t i = 1; i < entries.size(); ++i) {
    const bool sameName = std::string(entries[i - 1]->FoldedName) == entries[i]->FoldedName;
    EXPECT_EQ(ranks[i - 1] == ranks[i], sameName) << i;
  }
}

}  // namespace
}  // namespace zwil
