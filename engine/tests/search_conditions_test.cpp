// The extension filter.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "search_conditions.h"
#include "support/engine_fixture.h"

namespace zwil {
namespace {

// Checks the extension filter from the text rule up to a whole search. Extensions are normalised
// as they enter a list, IsExcluded then weighs the last extension of a name against that list and
// a type, and the final test shows the same decision at work on files in a tree. Normalisation is
// purely textual, which explains why entries such as "*.txt" are accepted but match nothing.
TEST(NormalizeExtension, DropsOneLeadingDotAndLowersAsciiBytes) {
  EXPECT_EQ(NormalizeExtension(".TXT"), "txt");
  EXPECT_EQ(NormalizeExtension("..txt"), ".txt");
  EXPECT_EQ(NormalizeExtension("."), "");
  EXPECT_EQ(NormalizeExtension(""), "");
  EXPECT_EQ(NormalizeExtension("*.Txt"), "*.txt");
  // Byte by byte: the second byte of a CP932 character is lowered too when it lies in A-Z.
  EXPECT_EQ(NormalizeExtension("\x83\x41"), "\x83\x61");
  // In UTF-8 every byte of these wide letters is above 0x7F, so none falls in A-Z.
  EXPECT_EQ(NormalizeExtension("ＴＸＴ"), "ＴＸＴ");
}

TEST(ExtensionList, KeepsOneSlotPerNormalisedText) {
  ExtensionList list;
  EXPECT_TRUE(list.Add(".TXT"));
  EXPECT_FALSE(list.Add("txt"));
  EXPECT_FALSE(list.Add("Txt"));
  EXPECT_TRUE(list.Add(std::string(300, 'x')));  // kept as its first 255 bytes
  // Cut to 255 bytes, this equals the slot already made from the 300-byte text.
  EXPECT_FALSE(list.Add(std::string(256, 'x')));
  EXPECT_EQ(list.Size(), 2u);
  EXPECT_TRUE(list.FindExtension(std::string(255, 'x')));
}

TEST(IsExcluded, DecidesByTheLastExtensionOfTheName) {
  ExtensionList txt;
  txt.Add("txt");
  // Each of these still holds a dot once normalised ("..txt" becomes ".txt"), so none can equal
  // the text after a name's last dot.
  ExtensionList odd;
  odd.Add("..txt");
  odd.Add("*.txt");
  odd.Add("tar.gz");
  // A lone dot normalises to the empty extension, a real entry that matches names with no dot or
  // with a dot at the end.
  ExtensionList none;
  none.Add(".");
  // With no entries at all the filter is off, whichever way the type points.
  ExtensionList empty;

  struct Case {
    const ExtensionList* list;
    std::int32_t type;
    const char* name;
    bool excluded;
  };
  // Type 1 keeps only listed extensions, type 2 leaves the listed ones out, and type 0 filters
  // nothing. The leading dot of ".profile" counts as the start of an extension, so type 1 with
  // "txt" excludes it.
  const Case cases[] = {
      {&txt, 1, "a.TXT", false},     {&txt, 1, "b.doc", true},    {&txt, 1, "noext", true},
      {&txt, 1, "x.doc.txt", false}, {&txt, 2, "a.TXT", true},    {&txt, 2, "b.doc", false},
      {&txt, 2, "noext", false},     {&txt, 3, "b.doc", true},  // other types act as 1
      {&txt, 0, "b.doc", false},     {&empty, 1, "b.doc", false}, {&empty, 2, "a.txt", false},
      {&odd, 1, "a.txt", true},      {&odd, 1, "a..txt", true},   {&odd, 1, "a.tar.gz", true},
      {&none, 1, "noext", false},    {&none, 1, "ends.", false},  {&none, 1, "a.txt", true},
      {&txt, 1, ".profile", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsExcluded(c.name, *c.list, c.type), c.excluded) << c.name << " type " << c.type;
  }
}

using SearchConditions = testing::EngineTest;

// Every name has a partner in the other root, so whatever passes the filter turns up as a pair: 2,
// 4 and 6 records, against 6 files counted each time.
TEST_F(SearchConditions, FilterLeavesFilesOutButCountsThem) {
  tree_.File("a/x.TXT");
  tree_.File("b/x.txt");
  tree_.File("a/y.doc");
  tree_.File("b/y.doc");
  tree_.File("a/z");
  tree_.File("b/z");
  struct Case {
    std::int32_t type;
    std::vector<std::string> extensions;
    std::vector<std::string> folded;
  };
  const Case cases[] = {
      {1, {".txt"}, {"x.txt", "x.txt"}},
      {2, {"TXT"}, {"y.doc", "y.doc", "z", "z"}},
      {1, {}, {"x.txt", "x.txt", "y.doc", "y.doc", "z", "z"}},
  };
  for (const auto& c : cases) {
    const auto records = testing::RunSearch({.Roots = {tree_.Path("a"), tree_.Path("b")},
                                             .Extensions = c.extensions,
                                             .ExtensionType = c.type});
    std::vector<std::string> folded;
    for (const auto& record : records) folded.emplace_back(record.FoldedName);
    EXPECT_EQ(folded, c.folded) << "type " << c.type;
    EXPECT_EQ(testing::CurrentProgress().FileCount, 6u);
  }
}

}  // namespace
}  // namespace zwil
