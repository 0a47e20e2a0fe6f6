// The size settings in the settings file: read beside the logging settings, written back without
// touching any other line, and the minimum size as the user types it.
#include "search_settings.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "log_settings_file.h"

namespace zwil::testing {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps "\r\n" as two bytes, so a comparison sees the exact line ends. A file that
// cannot be opened gives an empty string.
std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(SearchSettings, ParsedFromTheSearchSectionOnly) {
  struct Case {
    const char* text;
    SearchSettings expected;
  };
  // Section and key names match in any letter case, and spaces around key and value are dropped. A
  // value that does not parse leaves its default: -3 and 9223372036854775808, one past the largest
  // int64, both give 0. Of two lines with the same key the first wins, so 9 then 7 reads as 9. A
  // UTF-8 byte order mark before the section does not hide it.
  const Case cases[] = {
      {"", {}},
      {"[Log]\nSkipEmptyFiles=1\nMinimumSize=5\n", {}},
      {"[search]\nskipemptyfiles = 1\nMINIMUMSIZE= 4096 \n", {true, 4096}},
      {"[Search]\nMinimumSize=-3\nSkipEmptyFiles=x\n", {}},
      {"[Search]\nMinimumSize=9\nMinimumSize=7\n", {false, 9}},
      {"\xEF\xBB\xBF[Search]\r\nSkipEmptyFiles=1\r\n", {true, 0}},
      {"[Search]\nMinimumSize=9223372036854775807\n", {false, 9223372036854775807}},
      {"[Search]\nMinimumSize=9223372036854775808\n", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSearchSettings(c.text), c.expected);
  }
  // Skipping empty files raises a minimum of 0 to 1 byte; a minimum of 10 already leaves them out
  // and stays 10.
  EXPECT_EQ((SearchSettings{true, 0}).SmallestSizeTaken(), 1);
  EXPECT_EQ((SearchSettings{true, 10}).SmallestSizeTaken(), 10);
  EXPECT_EQ((SearchSettings{false, 0}).SmallestSizeTaken(), 0);
}

TEST(SearchSettings, WritingChangesOnlyTheirOwnLines) {
  struct Case {
    const char* before;
    const char* after;
  };
  // The explanatory lines come only with a newly added section. In an existing one the old key
  // lines go and both new ones follow its header, so "; mine" ends up below them and the
  // MinimumSize=4 under [Log] stays. An unfinished last line is ended before the section is added,
  // and a file with "\r\n" ends gets them on the new lines too.
  const Case cases[] = {
      {"",
       "[Search]\n; 1 leaves out empty files\n"
       "; files smaller than MinimumSize bytes are left out\nSkipEmptyFiles=1\nMinimumSize=10\n"},
      {"[Log]\nEnable=1",
       "[Log]\nEnable=1\n[Search]\n; 1 leaves out empty files\n"
       "; files smaller than MinimumSize bytes are left out\n"
       "SkipEmptyFiles=1\nMinimumSize=10\n"},
      {"[Search]\n; mine\nMinimumSize=3\n[Log]\nMinimumSize=4\n",
       "[Search]\nSkipEmptyFiles=1\nMinimumSize=10\n; mine\n[Log]\nMinimumSize=4\n"},
      {"[Log]\r\nDate=1\r\n[search]\r\nskipemptyfiles=0\r\nOther=2\r\n",
       "[Log]\r\nDate=1\r\n[search]\r\nSkipEmptyFiles=1\r\nMinimumSize=10\r\nOther=2\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.before);
    const std::string written = WithSearchSettings(c.before, {true, 10});
    EXPECT_EQ(written, c.after);
    EXPECT_EQ(ParseSearchSettings(written), (SearchSettings{true, 10}));
  }
}

class SearchSettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six X's in place, so the pattern must be a writable string.
    std::string pattern = (fs::temp_directory_path() / "zwil-search-settings-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
  }
  void TearDown() override {
    // A test may leave the directory without write permission, and remove_all could not then
    // delete what is in it.
    fs::permissions(root_, fs::perms::owner_all);
    fs::remove_all(root_);
  }
  fs::path root_;
};

TEST_F(SearchSettingsFileTest, StoredBesideTheLoggingSettings) {
  const fs::path file = root_ / "Kelvory" / "Zwil" / "TS.ini";
  EXPECT_EQ(ReadSearchSettingsFile(file), SearchSettings{});
  // A false result means success. Neither parent directory exists yet, so the write has to create
  // them.
  ASSERT_FALSE(WriteSearchSettingsFile(file, {false, 512}));
  EXPECT_EQ(ReadSearchSettingsFile(file), (SearchSettings{false, 512}));

  const std::string log = "[Log]\n; 1 writes the log\nEnable=1\nLevel=2\n";
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // next write reads it.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << log;
  ::chmod(file.c_str(), 0640);
  ASSERT_FALSE(WriteSearchSettingsFile(file, {true, 0}));
  const std::string text = ReadText(file);
  EXPECT_TRUE(text.starts_with(log)) << text;
  EXPECT_EQ(ParseLogSettings(text).Enable, 1);
  EXPECT_EQ(ParseLogSettings(text).Level, 2);
  EXPECT_EQ(ReadSearchSettingsFile(file), (SearchSettings{true, 0}));
  // The mode 0640 set above must survive the rewrite.
  EXPECT_EQ(fs::status(file).permissions(),
            fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  // Nothing is left beside it.
  EXPECT_EQ(std::distance(fs::directory_iterator(file.parent_path()), fs::directory_iterator()), 1);
}

TEST_F(SearchSettingsFileTest, AFailureIsReportedAndLosesNothing) {
  // Permission bits do not stop root, so neither write below would fail.
  if (::geteuid() == 0) GTEST_SKIP() << "root reads and writes every file";
  const fs::path file = root_ / "TS.ini";
  std::ofstream(file) << "[Log]\nEnable=1\n";
  ::chmod(file.c_str(), 0);
  EXPECT_TRUE(WriteSearchSettingsFile(file, {true, 1}));  // cannot be read: left alone
  ::chmod(file.c_str(), 0600);
  ::chmod(root_.c_str(), 0500);
  // The file itself is writable again; the expected failure comes from mode 0500, which forbids
  // new entries in the directory.
  EXPECT_TRUE(WriteSearchSettingsFile(file, {true, 1}));  // its directory is closed
  EXPECT_EQ(ReadText(file), "[Log]\nEnable=1\n");
}

TEST(ParseMinimumSizeText, TakesWholeBytesOnly) {
  struct Case {
    const char* text;
    std::optional<std::int64_t> expected;
  };
  // Spaces around the number are accepted, but not inside it, and even a plus sign is refused.
  // Unlike the file's parser, which falls back to 0, a bad text gives no value, so it can be told
  // from a typed 0.
  const Case cases[] = {
      {"0", 0},
      {" 1024 ", 1024},
      {"9223372036854775807", 9223372036854775807},
      {"", std::nullopt},
      {"-1", std::nullopt},
      {"+1", std::nullopt},
      {"1k", std::nullopt},
      {"0x10", std::nullopt},
      {"1 0", std::nullopt},
      {"9223372036854775808", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseMinimumSizeText(c.text), c.expected);
  }
}

}  // namespace
}  // namespace zwil::testing
