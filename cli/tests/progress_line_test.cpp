/*
 * Checks that ProgressLine puts the counts first, then as much of the pattern's directory as the
 * terminal width allows, with control characters escaped. The fixture switches LC_CTYPE to UTF-8
 * and restores it afterwards, since the widths are measured in that locale. One test sweeps many
 * widths for general rules, then pins exact lines at chosen widths.
 */
#include "progress_line.h"

#include "output_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>

namespace zwil::cli {
namespace {

// Character widths of UTF-8, whatever locale the test runs in.
class ProgressLineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Copied into a string because a later setlocale call may overwrite the text returned here.
    saved_ = std::setlocale(LC_CTYPE, nullptr);
    if (std::setlocale(LC_CTYPE, "C.UTF-8") == nullptr) GTEST_SKIP() << "no C.UTF-8 locale";
  }
  void TearDown() override { std::setlocale(LC_CTYPE, saved_.c_str()); }

 private:
  std::string saved_;
};

TEST_F(ProgressLineTest, FitsEveryTerminalWidthAndKeepsTheDirectorysEnd) {
  const std::string deep = "/usr/share/doc/some-package/examples/very/deep/directory";
  const std::string patterns[] = {
      "/usr/share/*.*",
      deep + "/*.*",
      "/srv/議事録/２０２４年度/*.*",  // two columns a character
      "/tmp/\x1b]0;title\a/*.*",       // escaped: \x1b and \x07
      "/tmp/caf\xe9\xff/*.*",          // not UTF-8: a column a byte
      "",
  };
  for (const auto& pattern : patterns) {
    for (std::size_t columns = 0; columns <= 90; ++columns) {
      const std::string line = ProgressLine(123, 45, pattern, columns);
      const std::string where = pattern + " in " + std::to_string(columns) + " columns";
      // One column stays free; zero is handled apart because columns - 1 would wrap around.
      EXPECT_LE(DisplayWidth(line), columns == 0 ? 0 : columns - 1) << where;
      EXPECT_EQ(line.find_first_of("\x1b\a"), std::string::npos) << where;
      // The counts come first, cut only when nothing else fits.
      const std::string counts = "files 123, duplicates 45";
      EXPECT_EQ(line.substr(0, counts.size()), counts.substr(0, line.size())) << where;
      if (line.size() > counts.size() + 2) {
        // A directory cut short keeps its end.
        const std::string shown = line.substr(counts.size() + 2);
        // The pattern still ends in its file mask, which the line drops, so a whole directory is
        // only a prefix of it.
        EXPECT_TRUE(shown.starts_with("...") || EscapedText(pattern).starts_with(shown)) << where;
      }
    }
  }
  EXPECT_EQ(ProgressLine(7, 0, "/usr/share/*.*", 80), "files 7, duplicates 0  /usr/share");
  EXPECT_EQ(ProgressLine(7, 0, "/usr/share/*.*", 35), "files 7, duplicates 0  /usr/share");
  // Of 32 usable columns the counts and two spaces take 23, leaving 9: three dots and "/share".
  EXPECT_EQ(ProgressLine(7, 0, "/usr/share/*.*", 33), "files 7, duplicates 0  .../share");
  EXPECT_EQ(ProgressLine(123, 45, "/usr/share/*.*", 29), "files 123, duplicates 45");
  EXPECT_EQ(ProgressLine(123, 45, "/usr/share/*.*", 10), "files 123");
  EXPECT_EQ(ProgressLine(123, 45, "/usr/share/*.*", 1), "");
  // Seven columns remain: three dots and two characters of two columns each.
  EXPECT_EQ(ProgressLine(1, 2, "/srv/議事録/*.*", 31), "files 1, duplicates 2  ...事録");
  EXPECT_EQ(ProgressLine(1, 2, "/tmp/a\nb/*.*", 80), "files 1, duplicates 2  /tmp/a\\nb");
}

}  // namespace
}  // namespace zwil::cli
