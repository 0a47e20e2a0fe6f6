/*
 * Checks how the file to keep is chosen, from the text of the rule to the list of files to act on.
 * ParseKeepRule turns the text into a KeepRule, IsBelow compares a path with a directory, and
 * ChooseKept applies a rule to a Group and answers with indexes into it. The tests create no files
 * and take only the current directory from the system.
 */
#include "keep_rule.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

namespace zwil::cli {
namespace {

TEST(ParseKeepRule, ReadsEachRuleAndMakesTheDirectoryAbsoluteAndNormal) {
  // Relative directories are resolved against the current one, so their expected text can only be
  // built at run time.
  const std::string here = std::filesystem::current_path().string();
  // In "/a//b/./c/../" the double slash, the dot and the pair "c/.." all fall away, and so does
  // the slash at the end. "under=a=b" is split at its first equals sign only.
  const struct {
    const char* text;
    KeepRule::Kind kind;
    std::string directory;
  } cases[] = {
      {"first", KeepRule::Kind::First, ""},
      {"newest", KeepRule::Kind::Newest, ""},
      {"oldest", KeepRule::Kind::Oldest, ""},
      {"shortest", KeepRule::Kind::Shortest, ""},
      {"under=/a/b", KeepRule::Kind::Under, "/a/b"},
      {"under=/a//b/./c/../", KeepRule::Kind::Under, "/a/b"},
      {"under=/", KeepRule::Kind::Under, "/"},
      {"under=keep/me", KeepRule::Kind::Under, here + "/keep/me"},
      {"under=a=b", KeepRule::Kind::Under, here + "/a=b"},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto rule = ParseKeepRule(c.text, error);
    ASSERT_TRUE(rule) << c.text << ": " << error;
    EXPECT_EQ(rule->kind, c.kind) << c.text;
    EXPECT_EQ(rule->directory, c.directory) << c.text;
  }
  // Rule names are matched in exact case, "under" needs a directory that is not empty, and "first"
  // takes no value.
  for (const char* text : {"", "under=", "under", "Newest", "largest", "first=1"}) {
    std::string error;
    EXPECT_FALSE(ParseKeepRule(text, error)) << text;
    EXPECT_NE(error.find("under=DIR"), std::string::npos) << text;
  }
}

TEST(IsBelow, ComparesWholeComponentsNotPrefixes) {
  const struct {
    const char* path;
    const char* directory;
    bool below;
  } cases[] = {
      {"/a/b/c", "/a/b", true},
      {"/a/b/c/d", "/a/b/", true},
      {"/a/bc", "/a/b", false},  // a longer name, not a child
      {"/a/b", "/a/b", false},   // the directory itself
      {"/a", "/a/b", false},
      {"/x", "/", true},
      {"/a/b/../c/f", "/a/b", false},  // .. leaves the directory by name
      {"/a/./b//f", "/a/b", true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsBelow(c.path, c.directory), c.below) << c.path << " under " << c.directory;
  }
  const std::string here = std::filesystem::current_path().string();
  // A relative path or directory is taken from the current directory, on either side of the
  // comparison.
  EXPECT_TRUE(IsBelow("d/f", here));
  EXPECT_TRUE(IsBelow(here + "/d/f", "d"));
}

SetFile File(const char* directory, const char* name, std::uint64_t time) {
  return SetFile{.set = 1, .name = name, .directory = directory, .size = 4, .lastWriteTime = time};
}

TEST(ChooseKept, EachRuleKeepsOneFileAndTiesGoToTheFirstListed) {
  // Two newest (30) and two shortest paths; the oldest is alone.
  const Group set = {File("/data/long/dir", "f", 20), File("/d/x", "f", 30),
                     File("/d/y", "f", 10), File("/data/z", "f", 30)};
  // Newest ties between indexes 1 and 3, shortest between 1 and 2 with six characters each
  // ("/d/x/f" and "/d/y/f"); both go to 1.
  const struct {
    KeepRule::Kind kind;
    std::size_t kept;
  } cases[] = {
      {KeepRule::Kind::First, 0},
      {KeepRule::Kind::Newest, 1},
      {KeepRule::Kind::Oldest, 2},
      {KeepRule::Kind::Shortest, 1},
  };
  for (const auto& c : cases) {
    const KeepChoice choice = ChooseKept(set, {.kind = c.kind, .directory = ""});
    EXPECT_FALSE(choice.leftAlone);
    EXPECT_EQ(choice.kept, c.kept) << static_cast<int>(c.kind);
    std::vector<std::size_t> others;
    for (std::size_t i = 0; i < set.size(); ++i) {
      if (i != c.kept) others.push_back(i);
    }
    EXPECT_EQ(choice.actedOn, others) << static_cast<int>(c.kind);
  }
}

TEST(ChooseKept, UnderKeepsEveryFileBelowTheDirectoryAndLeavesASetWithoutOneAlone) {
  const Group set = {File("/a/bc", "f", 1), File("/a/b/x", "f", 2), File("/a", "f", 3),
                     File("/a/b", "f", 4)};
  KeepChoice choice = ChooseKept(set, {.kind = KeepRule::Kind::Under, .directory = "/a/b"});
  EXPECT_FALSE(choice.leftAlone);
  // Indexes 1 and 3 are both below /a/b. The first becomes the kept file, and the other is missing
  // from actedOn as well.
  EXPECT_EQ(choice.kept, 1u);
  EXPECT_EQ(choice.actedOn, (std::vector<std::size_t>{0, 2}));

  choice = ChooseKept(set, {.kind = KeepRule::Kind::Under, .directory = "/elsewhere"});
  EXPECT_TRUE(choice.leftAlone);
  EXPECT_TRUE(choice.actedOn.empty());

  // Every file below: the set keeps them all.
  choice = ChooseKept(set, {.kind = KeepRule::Kind::Under, .directory = "/"});
  // Nothing is acted on here either, so only leftAlone tells this case from the one before.
  EXPECT_FALSE(choice.leftAlone);
  EXPECT_TRUE(choice.actedOn.empty());
}

}  // namespace
}  // namespace zwil::cli
