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
  EXPECT_EQ(options->extensions, (std::vector<std::string>{"txt", "JPG"}));
  EXPECT_EQ(options->extensionType, ZWIL_EXTENSIONS_ONLY);
  EXPECT_EQ(options->directories, (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(options->output, OutputForm::Plain);
  EXPECT_FALSE(options->quiet);

  options = ParseCommandLine({"--json", "--quiet", "a"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->output, OutputForm::Json);
  EXPECT_TRUE(options->quiet);
  options = ParseCommandLine({"--csv", "--csv", "a"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->output, OutputForm::Csv);

  for (const auto* flag : {"--null", "-0"}) {
    options = ParseCommandLine({flag, "--match=size", "a"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->output, OutputForm::Null);
  }

  options = ParseCommandLine({"--exclude-ext", "log", "--", "--odd-dir"}, error);
  ASSERT_TRUE(options) << error;
  EXPECT_EQ(options->match, Match::Name);
  EXPECT_EQ(options->extensionType, ZWIL_EXTENSIONS_EXCLUDE);
  EXPECT_EQ(options->directories, (std::vector<std::string>{"--odd-dir"}));
}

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
  for (const auto* option : {"--match name", "--match size", "--match content", "--details",
                             "--ext LIST", "--exclude-ext LIST", "--json", "--csv", "--null, -0",
                             "--quiet, -q", "--help, -h", "--version", "--  "}) {
    EXPECT_NE(usage.find(std::string("\n  ") + option), std::string::npos) << option;
  }
  EXPECT_NE(usage.find("per file: set ("), std::string::npos);
  EXPECT_EQ(usage.find("group ("), std::string::npos);
}

TEST(ParseCommandLine, RefusesUnusableArguments) {
  const std::vector<std::vector<std::string>> cases = {
      {},
      {"--match", "bytes", "dir"},
      {"--match"},
      {"--ext", "txt", "--exclude-ext", "log", "dir"},
      {"--frobnicate", "dir"},
      {"--details"},
      {"--json", "--csv", "dir"},
      {"--null", "--json", "dir"},
      {"--csv", "-0", "dir"},
      {"--null", "--details", "dir"},  // the NUL form holds paths only
  };
  for (const auto& arguments : cases) {
    std::string error;
    EXPECT_FALSE(ParseCommandLine(arguments, error)) << ::testing::PrintToString(arguments);
    EXPECT_FALSE(error.empty());
  }
}

}  // namespace
}  // namespace zwil::cli
