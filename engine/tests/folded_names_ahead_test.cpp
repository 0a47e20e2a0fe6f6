// The names the walk takes in through FoldedNamesAhead are each file's own, folded and hashed,
// however the segments follow one another: with the next one known, skipped, refilled for
// reuse, or interleaved with segments listed some other way.
#include "folded_names_ahead.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zwil {
namespace {

void Fill(WalkSegment& segment, const std::string& prefix, std::size_t count) {
  segment.Reset(WalkSegment::Kind::Files, 1);
  for (std::size_t i = 0; i < count; ++i) {
    // Every third name has capitals, so that folding changes it.
    const std::string name = prefix + (i % 3 == 0 ? "-FILE-" : "-file-") + std::to_string(i);
    ListedFile file;
    file.NameOffset = static_cast<std::uint32_t>(segment.Texts.size());
    file.NameLength = static_cast<std::uint32_t>(name.size());
    segment.Texts += name;
    segment.Texts += '\0';
    segment.Files.push_back(file);
  }
}

// Begins `segment` and takes every file, checking each name against folding it directly.
void TakeAll(FoldedNamesAhead& ahead, const WalkSegment& segment) {
  ahead.Begin(segment, CodePage::Utf8);
  for (std::size_t i = 0; i < segment.Files.size(); ++i) {
    const std::string_view listed = segment.NameOf(segment.Files[i]);
    const std::string folded = FoldName(listed, CodePage::Utf8);
    const FoldedNamesAhead::Name& name = ahead.Take(i);
    ASSERT_EQ(name.Listed, listed) << i;
    ASSERT_EQ(name.Folded, folded) << listed;
    ASSERT_EQ(name.Changed, folded != listed) << listed;
    ASSERT_EQ(name.Hash, NameTable::HashOf(folded)) << listed;
  }
}

TEST(FoldedNamesAhead, EachFileGetsItsOwnNameWhateverComesNext) {
  NameTable table;
  FoldedNamesAhead ahead(table);
  WalkSegment a, b, c, d, spare, entered, empty;
  Fill(a, "a", 20);
  Fill(b, "b", 3);  // fewer files than are prepared ahead: the work runs on into c
  Fill(c, "c", 12);
  Fill(d, "d", 9);
  Fill(spare, "spare", 6);
  Fill(empty, "empty", 0);
  entered.Reset(WalkSegment::Kind::EnterDirectory, 1);
  entered.Texts = "/somewhere";

  ahead.Expect(&a, &b);
  TakeAll(ahead, a);
  ahead.Expect(&b, &c);
  TakeAll(ahead, b);
  // c is skipped, and filled anew for reuse before it comes again after a directory entered.
  ahead.Expect(&c, &entered);
  Fill(c, "refilled", 11);
  ahead.Expect(&entered, &c);
  ahead.Expect(&c, &d);
  TakeAll(ahead, c);
  ahead.Expect(&d, &entered);
  TakeAll(ahead, d);
  ahead.Expect(&entered, &a);
  // While `entered` is taken, segments listed on this thread come between it and a.
  TakeAll(ahead, spare);
  TakeAll(ahead, empty);
  TakeAll(ahead, spare);
  ahead.Expect(&a, &empty);
  TakeAll(ahead, a);
  ahead.Expect(&empty, &b);
  TakeAll(ahead, empty);
  ahead.Expect(&b, nullptr);
  TakeAll(ahead, b);
  // A walk that ends leaves nothing expected: its segments may be gone before the next one.
  ahead.Expect(&a, &b);
  TakeAll(ahead, a);
  ahead.Forget();
  Fill(b, "next-walk", 10);
  TakeAll(ahead, b);
}

}  // namespace
}  // namespace zwil
