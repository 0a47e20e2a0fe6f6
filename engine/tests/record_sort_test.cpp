// The record order: the counting sort by name rank agrees with a plain stable sort by
// RecordLess.
#include "record_sort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <new>
#include <random>
#include <string>

#include "name_table.h"

namespace zwil {
namespace {

TEST(SortInRecordOrder, AgreesWithAStableSortByRecord) {
  std::mt19937 random(7);
  // Names alike in their first eight or sixteen bytes, or shorter, which order by later bytes.
  const char* names[] = {"a",
                         "b",
                         "ab",
                         "a\xff",
                         "\xe5\x86\x99",
                         "",
                         "report1",
                         "report10",
                         "abcdefgh",
                         "abcdefghi",
                         "abcdefg\xff",
                         "abcdefgh\xff",
                         "abcdefgh\x01",
                         "abcdefghijklmnop",
                         "abcdefghijklmnopq",
                         "abcdefghijklmno\xff",
                         "abcdefghijklmnop\x01",
                         "abcdefghijklmnoq"};
  NameTable table;
  std::deque<FileEntry> storage;
  std::vector<FileEntry*> entries;
  for (int i = 0; i < 5000; ++i) {
    FileEntry entry;
    entry.FoldedName = table.Intern(names[random() % std::size(names)]);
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
  SortInRecordOrder(entries);
  EXPECT_EQ(entries, expected);
  // The sort leaves the tags as it found them, ready for the next bucket.
  for (const char* name : names) EXPECT_EQ(NameTable::TagOf(table.Intern(name)), 0u) << name;
}

TEST(RecordSorter, SortsBucketAfterBucketOfAnySizeWithItsArraysKept) {
  // One sorter takes buckets that grow and shrink, as the grouping's buckets do: nothing of a
  // bucket sorted before may leak into the order or the ranks of the next.
  std::mt19937 random(11);
  NameTable table;
  std::deque<FileEntry> storage;
  RecordSorter sorter;
  for (const std::size_t size : {std::size_t{3000}, std::size_t{40}, std::size_t{0},
                                 std::size_t{1}, std::size_t{5000}, std::size_t{700}}) {
    std::vector<FileEntry*> bucket;
    for (std::size_t i = 0; i < size; ++i) {
      FileEntry entry;
      entry.FoldedName = table.Intern("n" + std::to_string(random() % (size / 4 + 1)));
      entry.FileName = entry.FoldedName;
      entry.Size = static_cast<std::int64_t>(random() % 3);
      storage.push_back(entry);
      bucket.push_back(&storage.back());
    }
    std::vector<FileEntry*> expected = bucket;
    std::stable_sort(expected.begin(), expected.end(),
                     [](const FileEntry* a, const FileEntry* b) { return RecordLess(*a, *b); });
    const std::vector<std::uint32_t> ranks = sorter.Sort(bucket);
    ASSERT_EQ(bucket, expected) << size;
    ASSERT_EQ(ranks.size(), size);
    for (std::size_t i = 1; i < size; ++i) {
      EXPECT_EQ(ranks[i - 1] == ranks[i], bucket[i - 1]->FoldedName == bucket[i]->FoldedName)
          << size << " at " << i;
      EXPECT_LE(ranks[i - 1], ranks[i]) << size << " at " << i;
    }
  }
}

TEST(NameTable, EqualTextsShareOneCopy) {
  NameTable table;
  const std::string first = "report.txt";
  const char* a = table.Intern(first);
  const char* b = table.Intern(std::string("report.txt"));
  EXPECT_EQ(a, b);
  EXPECT_NE(a, first.c_str());
  EXPECT_NE(table.Intern("Report.txt"), a);
  EXPECT_EQ(NameTable::ViewOf(table.Intern(std::string_view("x\0y", 3))),
            std::string_view("x\0y", 3));
  EXPECT_EQ(table.Size(), 3u);
  table.Clear();
  EXPECT_EQ(table.Size(), 0u);
  EXPECT_STREQ(table.Intern("again"), "again");
}

TEST(NameTable, KeptTextsAreCopiesOfTheirOwn) {
  NameTable table;
  const char* shared = table.Intern("Report.TXT");
  const char* kept = table.Keep("Report.TXT", 'r');
  const char* keptAgain = table.Keep(std::string_view("a\0b", 3), 'a');
  EXPECT_NE(kept, shared);
  EXPECT_STREQ(kept, "Report.TXT");
  EXPECT_EQ(NameTable::ViewOf(kept), "Report.TXT");
  EXPECT_EQ(NameTable::ViewOf(keptAgain), std::string_view("a\0b", 3));
  // Kept texts are not in the index: interning finds the shared copy, and the count is of it.
  EXPECT_EQ(table.Intern("Report.TXT", NameTable::HashOf("Report.TXT")), shared);
  EXPECT_EQ(table.Size(), 1u);
}

TEST(NameTable, FindsEveryTextOverManyBlocksAndGrowths) {
  // Some 10 MB of texts: the storage takes several blocks, and the index grows several times.
  // Their first bytes vary, so that texts of many first bytes fill pieces of their own.
  NameTable table;
  std::vector<const char*> stored;
  const auto text = [](int i) {
    return static_cast<char>('0' + i % 75) + ("name-" + std::to_string(i)) +
           std::string(i % 40, 'x');
  };
  constexpr int kTexts = 300000;
  for (int i = 0; i < kTexts; ++i) stored.push_back(table.Intern(text(i)));
  EXPECT_EQ(table.Size(), std::size_t{kTexts});
  for (int i = 0; i < kTexts; i += 7) {
    ASSERT_EQ(table.Intern(text(i)), stored[i]) << i;
    ASSERT_EQ(NameTable::ViewOf(stored[i]), text(i));
  }
  EXPECT_EQ(table.Size(), std::size_t{kTexts});
  // A text too long for one block is refused, and the table goes on as it was.
  EXPECT_THROW(table.Intern(std::string(3 << 20, 'y')), std::bad_alloc);
  EXPECT_EQ(table.Intern(text(kTexts - 1)), stored.back());
  EXPECT_STREQ(table.Intern("after"), "after");
}

}  // namespace
}  // namespace zwil
