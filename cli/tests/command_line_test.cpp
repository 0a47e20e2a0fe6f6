/*
 * Pins down what the command line parser accepts, what it refuses and which defaults it fills in.
 * The tests pass arguments without the program name; a result that tests true carries the options,
 * and a refusal has to leave a message in `error`. The accepting tests compare single fields, the
 * refusing one runs through a table of argument lists. One more test holds the usage text to the
 * options, so a new option needs a line there and an entry in that test's list.
 */
#include "command_line.h"

#include <gtest/gtest.h>

namespace zwil::cli {
namespace {

TEST(ParseCommandLine, ReadsCriteriaFiltersAndDirectories) {
  std::string error;
  auto options =
      ParseCommandLine({"--match", "content", "--details", "--ext=txt,JPG", "a", "b"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->match, Match::Content);
  EXPECT_TRUE(options->details);
  // The list is split at the comma and its entries keep their case: JPG is not folded here.
  EXPECT_EQ(options->extensions, (std::vector<std::string>{"txt", "JPG"}));
  EXPECT_EQ(options->extensionType, ZWIL_EXTENSIONS_ONLY);
  EXPECT_EQ(options->directories, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(options->output, OutputForm::Plain);
  // Fields whose options were not given are checked as well, which fixes the defaults: plain
  // output and not quiet.
  EXPECT_FALSE(options->quiet);

  options = ParseCommandLine({"--json", "--quiet", "a"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->output, OutputForm::Json);
  EXPECT_TRUE(options->quiet);
  // Repeating the same form is accepted; only two different forms conflict, as the --json --csv
  // case among the refusals shows.
  options = ParseCommandLine({"--csv", "--csv", "a"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->output, OutputForm::Csv);

  for (const auto* flag : {"--null", "-0"}) {
    options = ParseCommandLine({flag, "--match=size", "a"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->output, OutputForm::Null);
  }

  options = ParseCommandLine({"--match=bytes", "--summary", "a"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->match, Match::Bytes);
  // The enumerator has to keep the numeric value of the engine's constant, so renumbering Match
  // would fail here.
  EXPECT_EQ(static_cast<int>(options->match), ZWIL_MATCH_BYTES);
  EXPECT_TRUE(options->summary);
  EXPECT_EQ(options->minimumSize, 0);

  // After "--" an argument is a directory even when it begins with dashes. As no --match is given,
  // this parse also shows that the default criterion is the name.
  options = ParseCommandLine({"--exclude-ext", "log", "--", "--odd-dir"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->match, Match::Name);
  EXPECT_EQ(options->extensionType, ZWIL_EXTENSIONS_EXCLUDE);
  EXPECT_EQ(options->directories, (std::vector<std::string>{"--odd-dir"}));
  EXPECT_FALSE(options->summary);
}

TEST(ParseCommandLine, TakesTheLargerOfSkipEmptyAndMinSize) {
  // --skip-empty acts as a minimum of 1 byte, so it wins over --min-size 0 and loses to 2. The
  // suffixes k, m and g stand for powers of 1024 in either case. 8589934591 is 2^33 - 1, and
  // shifted by 30 bits it gives 2^63 - 2^30, the largest whole number of G that fits a signed
  // 64-bit size; one more is among the refusals.
  const std::vector<std::pair<std::vector<std::string>, std::int64_t>> cases = {
      {{"--skip-empty"}, 1},
      {{"--min-size", "0"}, 0},
      {{"--min-size=1"}, 1},
      {{"--min-size", "4096"}, 4096},
      {{"--min-size", "0", "--skip-empty"}, 1},
      {{"--skip-empty", "--min-size", "2"}, 2},
      {{"--min-size", "1k"}, 1024},
      {{"--min-size", "3K"}, 3 * 1024},
      {{"--min-size", "2M"}, 2 << 20},
      {{"--min-size", "5g"}, std::int64_t{5} << 30},
      {{"--min-size", "0G"}, 0},
      {{"--min-size", "9223372036854775807"}, INT64_MAX},
      {{"--min-size", "8589934591G"}, std::int64_t{8589934591} << 30},
      {{"--min-size", "7", "--min-size", "3"}, 3},  // the last one given
  };
  for (const auto& [arguments, expected] : cases) {
    std::vector<std::string> withDirectory = arguments;
    // The parser refuses these options without a directory, so one is added to each list.
    withDirectory.push_back("dir");
    std::string error;
    const auto options = ParseCommandLine(withDirectory, error);
    ASSERT_TRUE(options) << ::testing::PrintToString(arguments) << ": " << error;
    EXPECT_EQ(options->minimumSize, expected) << ::testing::PrintToString(arguments);
  }
}

TEST(ParseCommandLine, ReadsAnActionWithItsKeepRuleAndDryRun) {
  std::string error;
  auto options = ParseCommandLine({"--match", "bytes", "--reflink", "a"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->match, Match::Bytes);
  EXPECT_EQ(options->action, CopyAction::Reflink);
  // Without --keep the rule is First.
  EXPECT_EQ(options->keep.kind, KeepRule::Kind::First);
  EXPECT_FALSE(options->dryRun);

  // The value of --keep itself contains "=", so only the first one separates option and value:
  // "under=/x/y/" is the rule, and its directory is expected without the closing slash. --null is
  // allowed beside an action here because --dry-run is given.
  options = ParseCommandLine({"--match=content", "--trash", "--trash", "--keep=under=/x/y/",
                              "--dry-run", "--null", "a"},
                             error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->action, CopyAction::Trash);
  EXPECT_EQ(options->keep.kind, KeepRule::Kind::Under);
  EXPECT_EQ(options->keep.directory, "/x/y");
  EXPECT_TRUE(options->dryRun);
  EXPECT_EQ(options->output, OutputForm::Null);

  // JSON is the one form besides plain that a real run may use, so no --dry-run is needed.
  options = ParseCommandLine({"--match", "content", "--json", "--delete", "--keep", "oldest", "a"},
                             error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->action, CopyAction::Delete);
  EXPECT_EQ(options->keep.kind, KeepRule::Kind::Oldest);
}

// These flags have to be accepted alone, although --details alone is refused for want of a
// directory.
TEST(ParseCommandLine, HelpAndVersionNeedNoDirectory) {
  for (const auto* flag : {"--help", "-h", "--version"}) {
    std::string error;
    const auto options = ParseCommandLine({flag}, error);
    ASSERT_TRUE(options) << flag << ": " << error;
    EXPECT_EQ(options->help, std::string(flag) != "--version") << flag;
    EXPECT_EQ(options->version, std::string(flag) == "--version") << flag;
  }
}

// Every option the parser takes is named in the usage text, each on a line of its own, and the
// JSON field of the set number under its own name.
TEST(UsageText, NamesEveryOptionTheParserTakes) {
  const std::string usage = UsageText();
  // The search puts a line feed and two spaces before the option, so a mention in the middle of a
  // sentence does not count. The two spaces after "--" keep that entry from being met by the start
  // of a longer option such as "--match".
  for (const auto* option : {"--match name", "--match size", "--match content", "--details",
                             "--ext LIST", "--exclude-ext LIST", "--json", "--csv", "--null, -0",
                             "--quiet, -q", "--help, -h", "--version", "--  ", "--match bytes",
                             "--delete", "--trash", "--link", "--reflink", "--keep RULE",
                             "--dry-run", "--skip-empty", "--min-size N", "--summary"}) {
    EXPECT_NE(usage.find(std::string("\n  ") + option), std::string::npos) << option;
  }
  EXPECT_NE(usage.find("per file: set ("), std::string::npos);
  EXPECT_EQ(usage.find("group ("), std::string::npos);
}

TEST(ParseCommandLine, RefusesUnusableArguments) {
  // Number cases cover a missing or empty value, signs, blanks, fractions, unknown suffixes and
  // overflow: 8589934592G would be 2^63, one over the limit. The later entries are mostly
  // combinations whose parts are valid alone, so the refusal has to come from checking the options
  // together.
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--match", "byte", "dir"},
      {"--min-size", "dir"},  // the directory taken for the value is no number
      {"--min-size"},
      {"--min-size", "", "dir"},
      {"--min-size", "-1", "dir"},
      {"--min-size", "+1", "dir"},
      {"--min-size", " 1", "dir"},
      {"--min-size", "1.5K", "dir"},
      {"--min-size", "1KB", "dir"},
      {"--min-size", "1T", "dir"},
      {"--min-size", "K", "dir"},
      {"--min-size", "0x10", "dir"},
      {"--min-size", "9223372036854775808", "dir"},  // over the largest signed 64-bit size
      {"--min-size", "8589934592G", "dir"},
      {"--min-size", "99999999999999999999999", "dir"},
      {"--match", "crc", "dir"},
      {"--match"},
      {"--ext", "txt", "--exclude-ext", "log", "dir"},
      {"--frobnicate", "dir"},
      {"--details"},
      {"--json", "--csv", "dir"},
      {"--null", "--json", "dir"},
      {"--csv", "-0", "dir"},
      {"--null", "--details", "dir"},  // the NUL form holds paths only
      // Files of one name or size may differ: no action without a proof of the bytes.
      {"--delete", "dir"},
      {"--match", "size", "--link", "dir"},
      {"--match", "name", "--trash", "--dry-run", "dir"},
      {"--match", "content", "--delete", "--link", "dir"},
      {"--dry-run", "--match", "content", "dir"},
      {"--keep", "newest", "--match", "content", "dir"},
      {"--match", "content", "--delete", "--keep", "largest", "dir"},
      {"--match", "content", "--delete", "--keep", "under=", "dir"},
      {"--match", "content", "--delete", "--keep"},
      // The report of a real run is plain or JSON; the other forms list a dry run.
      {"--match", "content", "--delete", "--csv", "dir"},
      {"--match", "bytes", "--reflink", "--null", "dir"},
      {"--match", "bytes", "--link", "--details", "dir"},
  };
  for (const auto& arguments : cases) {
    // A fresh string for each case, so that a message left by an earlier refusal cannot satisfy
    // the check below.
    std::string error;
    EXPECT_FALSE(ParseCommandLine(arguments, error)) << ::testing::PrintToString(arguments);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace zwil::cli
