// Folding of names into grouping keys, in each code page.
#include <gtest/gtest.h>

#include "name_folding.h"

namespace zwil {
namespace {

TEST(FoldName, LowersOnlySingleByteAsciiCapitals) {
  struct Case {
    CodePage codePage;
    std::string name;
    std::string folded;
  };
  const Case cases[] = {
      {CodePage::Utf8, "Readme.TXT", "readme.txt"},
      {CodePage::Utf8, "ＡＢＣ.TXT", "ＡＢＣ.txt"},  // full-width letters keep their case
      {CodePage::Utf8, "ﾃｽﾄ.Txt", "ﾃｽﾄ.txt"},
      {CodePage::Utf8, "BAD\xff\xfeZ", "bad\xff\xfez"},  // invalid bytes stay single bytes
      {CodePage::SingleByte, "\xc4ND.TXT", "\xc4nd.txt"},
      // CP932: the trail byte of a double-byte character may lie in A-Z and stays unchanged.
      {CodePage::Cp932, "\x83\x41.TXT", "\x83\x41.txt"},  // katakana A, trail byte 'A'
      {CodePage::Cp932, "\x82\x60Z", "\x82\x60z"},        // full-width A
      {CodePage::Cp932, "\xb1\x41", "\xb1\x61"},          // single-byte katakana, then 'A'
      {CodePage::Cp932, "A\x83", "a\x83"},                // a lead byte at the end
      {CodePage::Cp932,
       "\x83\x0a"
       "B",
       "\x83\x0a"
       "b"},  // a lead byte with no valid trail
      {CodePage::SingleByte, "\x83\x41", "\x83\x61"},
      // Longer names, taken eight bytes at a time: the neighbours of A-Z ('@', '[', '`', '{'),
      // bytes whose low seven bits are capitals, capitals at the ends of the eight.
      {CodePage::Utf8, "@AZ[`az{\xc1\xda\x80\x7fQ.Zip", "@az[`az{\xc1\xda\x80\x7fq.zip"},
      {CodePage::SingleByte, "abcdefgHIJKLMNOp_qrstuvwX", "abcdefghijklmnop_qrstuvwx"},
      {CodePage::Utf8, "photos_2019_summer.jpeg", "photos_2019_summer.jpeg"},
      {CodePage::Utf8, "\xef\xbc\xa1\xef\xbc\xa2-Readme", "\xef\xbc\xa1\xef\xbc\xa2-readme"},
  };
  // The buffer FoldNameInto reuses holds a longer text from before each name.
  std::string reused;
  for (const auto& c : cases) {
    EXPECT_EQ(FoldName(c.name, c.codePage), c.folded) << c.name;
    EXPECT_EQ(FoldingKeepsName(c.name, c.codePage), c.name == c.folded) << c.name;
    reused.assign(c.name.size() + 7, 'Q');
    const bool lowered = FoldNameInto(reused, c.name, c.codePage);
    EXPECT_EQ(lowered, c.name != c.folded) << c.name;
    if (lowered) {
      EXPECT_EQ(reused, c.folded) << c.name;
    }
  }
}

TEST(CodePageOfCurrentLocale, TheCLocaleIsSingleByte) {
  EXPECT_EQ(CodePageOfCurrentLocale(), CodePage::SingleByte);
}

}  // namespace
}  // namespace zwil
