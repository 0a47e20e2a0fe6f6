/*
 * Checks how the log settings are read, from a single integer through the text of an ini file to
 * the file on disk and its path. The parser tests pass strings only; the file tests work in a
 * temporary directory of their own. All but the integer and path tests compare through
 * ExpectSettings, and bad or absent input shows up there as default values, not as an error.
 */
#include "log_settings_file.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace zwil {
namespace {

TEST(ParseSettingInteger, AcceptsIntegersOnly) {
  struct Case {
    const char* text;
    std::optional<std::int32_t> expected;
  };
  // Blanks around the number, one sign and a hexadecimal prefix are allowed, with the sign before
  // the prefix: "-0x10" is -16 but "0x-1" is refused. "$1F" is 16 + 15 = 31. One past the largest
  // 32-bit value gives no value instead of wrapping round.
  const Case cases[] = {
      {"0", 0},
      {"3", 3},
      {" 12 ", 12},
      {"-4", -4},
      {"+5", 5},
      {"$1F", 31},
      {"0x10", 16},
      {"-0x10", -16},
      {"2147483647", 2147483647},
      {"-2147483648", -2147483647 - 1},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"abc", std::nullopt},
      {"1a", std::nullopt},
      {"1.5", std::nullopt},
      {"1 2", std::nullopt},
      {"--1", std::nullopt},
      {"+-1", std::nullopt},
      {"0x", std::nullopt},
      {"$", std::nullopt},
      {"0x-1", std::nullopt},
  };
  for (const auto& c : cases) {
    // The quotes make the empty and the blank text distinguishable in a failure message.
    EXPECT_EQ(ParseSettingInteger(c.text), c.expected) << '"' << c.text << '"';
  }
}

// The values come in the order Level, Enable, DebugMessage, Flush, Date. The defaults read 0, 0,
// 0, 0, 1, as Date alone is on when nothing is set.
void ExpectSettings(const LogSettings& s, std::int32_t level, std::int32_t enable,
                    std::int32_t debug, std::int32_t flush, std::int32_t date) {
  EXPECT_EQ(s.Level, level);
  EXPECT_EQ(s.Enable, enable);
  EXPECT_EQ(s.DebugMessage, debug);
  EXPECT_EQ(s.Flush, flush);
  EXPECT_EQ(s.Date, date);
}

TEST(ParseLogSettings, DefaultsWithoutSectionOrValues) {
  ExpectSettings(ParseLogSettings(""), 0, 0, 0, 0, 1);
  ExpectSettings(ParseLogSettings("[Other]\nLevel=5\nEnable=1\n"), 0, 0, 0, 0, 1);
  ExpectSettings(ParseLogSettings("[Log]\n"), 0, 0, 0, 0, 1);
}

TEST(ParseLogSettings, ReadsEveryValueOfTheLogSection) {
  // Mixes a byte order mark, CRLF line ends, blanks around names and differing case. Level=9 and
  // Date=5 stand in other sections and must not leak in; of the two Level lines in the log section
  // the first, 2, wins.
  const char* text =
      "\xEF\xBB\xBF; settings of Zwil\r\n"
      "[Other]\r\nLevel=9\r\n"
      "[ log ]\r\n"
      "level = 2\r\n"
      "ENABLE=1\r\n"
      "# a comment\r\n"
      "DebugMessage=1\r\n"
      "Flush=1\r\n"
      "Date=0\r\n"
      "Level=7\r\n"  // a second value of a key does not count
      "[After]\r\nDate=5\r\n";
  ExpectSettings(ParseLogSettings(text), 2, 1, 1, 1, 0);
}

TEST(ParseLogSettings, AValueThatIsNotAnIntegerGivesThatValuesDefault) {
  // Flush has no equals sign at all and still yields its default, while Enable between the bad
  // lines is read as 1.
  ExpectSettings(ParseLogSettings("[Log]\nLevel=abc\nEnable=1\nDate=yes\nFlush\n"), 0, 1, 0, 0, 1);
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zwil-settings-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_;
};

TEST_F(SettingsFileTest, AMissingFileIsCreatedEmptyWithItsDirectories) {
  const auto file = dir_ / "Kelvory" / "Zwil" / "TS.ini";
  ExpectSettings(ReadLogSettingsFile(file), 0, 0, 0, 0, 1);
  ASSERT_TRUE(std::filesystem::is_regular_file(file));
  EXPECT_EQ(std::filesystem::file_size(file), 0u);
}

TEST_F(SettingsFileTest, AnExistingFileIsReadAndLeftAsItWas) {
  const auto file = dir_ / "TS.ini";
  // Level=x falls back to 0 in the result, but the bad value is not corrected in the file.
  const std::string text = "[Log]\nEnable=1\nLevel=x\n";
  // The temporary stream is closed at the end of this statement, so the time taken next is that of
  // the finished file.
  std::ofstream(file) << text;
  const auto before = std::filesystem::last_write_time(file);
  ExpectSettings(ReadLogSettingsFile(file), 0, 1, 0, 0, 1);
  EXPECT_EQ(std::filesystem::file_size(file), text.size());
  EXPECT_EQ(std::filesystem::last_write_time(file), before);
}

TEST_F(SettingsFileTest, AnUnreadableSettingsPlaceGivesTheDefaults) {
  const auto blocker = dir_ / "file";
  std::ofstream(blocker) << "x";
  // A regular file stands where a directory is needed, so neither the directories nor the file can
  // be created.
  ExpectSettings(ReadLogSettingsFile(blocker / "Kelvory" / "TS.ini"), 0, 0, 0, 0, 1);
  ExpectSettings(ReadLogSettingsFile(dir_), 0, 0, 0, 0, 1);  // a directory, not a file
}

TEST_F(SettingsFileTest, ThePathFollowsTheConfigHome) {
  const std::string config = (dir_ / "config").string();
  setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  EXPECT_EQ(LogSettingsFilePath(), dir_ / "config" / "Kelvory" / "Zwil" / "TS.ini");
  // A relative value counts as if the variable were unset, which leads to .config under HOME.
  setenv("XDG_CONFIG_HOME", "relative/is/ignored", 1);
  setenv("HOME", dir_.c_str(), 1);
  EXPECT_EQ(LogSettingsFilePath(), dir_ / ".config" / "Kelvory" / "Zwil" / "TS.ini");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(LogSettingsFilePath(), dir_ / ".config" / "Kelvory" / "Zwil" / "TS.ini");
}

}  // namespace
}  // namespace zwil
