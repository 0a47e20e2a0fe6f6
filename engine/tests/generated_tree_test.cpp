// A search over a few thousand files finds exactly the groups the tree was built with.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <tuple>

#include "support/engine_fixture.h"

namespace zwil::testing {
namespace {

// `directory` is the full path below the tree's root, as the records give it, so that
// "directory|name" matches on both sides.
struct BuiltFile {
  std::string directory;
  std::string name;
  std::string contents;
};

// Lowers ASCII capitals only. The bytes of the Japanese names lie outside A-Z in UTF-8 and pass
// through unchanged.
std::string Fold(std::string name) {
  for (char& c : name) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
  }
  return name;
}

// Groups of "directory|name" keyed as each criterion sees files.
std::set<std::set<std::string>> ExpectedGroups(const std::vector<BuiltFile>& files, int mode) {
  // A part of the key the criterion ignores gets one fixed value, so it cannot split a group.
  // "Report1.txt" holding "ab" and "report1.TXT" holding "ba" share a key in modes 0 and 1, where
  // both sizes are 2, and part in mode 2.
  std::map<std::tuple<std::string, std::size_t, std::string>, std::set<std::string>> byKey;
  for (const auto& f : files) {
    const std::size_t size = mode >= 1 ? f.contents.size() : 0;
    const std::string contents = mode == 2 ? f.contents : "";
    byKey[{Fold(f.name), size, contents}].insert(f.directory + "|" + f.name);
  }
  std::set<std::set<std::string>> groups;
  for (auto& [key, members] : byKey) {
    if (members.size() > 1) groups.insert(members);
  }
  return groups;
}

// Splits the records into groups: runs of equal folded name (and size) whose contents, in
// the contents criterion, are told apart by the built tree.
std::set<std::set<std::string>> FoundGroups(const std::vector<DuplicatedFileInfo>& records,
                                            int mode,
                                            const std::map<std::string, std::string>& contents) {
  std::map<std::tuple<std::string, std::uint32_t, std::string>, std::set<std::string>> byKey;
  for (const auto& r : records) {
    const std::string id = std::string(r.Directory) + "|" + r.FileName;
    // `at` throws for a file that was never built, so an invented record fails the test.
    const std::string body = mode == 2 ? contents.at(id) : "";
    byKey[{r.FoldedName, mode >= 1 ? r.SizeLow : 0u, body}].insert(id);
  }
  std::set<std::set<std::string>> groups;
  // Groups of one are kept here, unlike in ExpectedGroups: a record without a partner then makes
  // the comparison fail.
  for (auto& [key, members] : byKey) groups.insert(members);
  return groups;
}

using GeneratedTree = EngineTest;

TEST_F(GeneratedTree, FindsExactlyTheBuiltGroupsInEveryCriterion) {
  // The fixed seed gives the same tree on each run of a build, so a failure can be repeated.
  std::mt19937 random(20261216);
  const char* stems[] = {"report", "Report", "REPORT", "photo", "notes", "data",    "index",
                         "readme", "ReadMe", "main",   "x",     "写真",  "ファイル"};
  const char* extensions[] = {".txt", ".TXT", ".jpg", ".bin", ""};
  // "ab" and "ba" have one size but different contents, and "hello" and "HELLO" show that
  // contents, unlike names, are compared with their case.
  const char* bodies[] = {"", "a", "b", "ab", "ba", "hello", "HELLO", "0123456789"};
  std::vector<BuiltFile> files;
  std::map<std::string, std::string> contentsById;
  std::set<std::string> used;
  for (int i = 0; i < 3000; ++i) {
    std::string directory = "d" + std::to_string(random() % 40);
    if (random() % 3 == 0) directory += "/s" + std::to_string(random() % 5);
    std::string name = std::string(stems[random() % std::size(stems)]) +
                       std::to_string(random() % 60) + extensions[random() % std::size(extensions)];
    // A path drawn twice is skipped, as writing it again would leave the first entry in `files`
    // with contents no longer on disk. Names differing only in case are different paths and both
    // stay.
    if (!used.insert(directory + "/" + name).second) continue;
    const std::string contents = bodies[random() % std::size(bodies)];
    tree_.File(directory + "/" + name, contents);
    const BuiltFile file{tree_.Path(directory), name, contents};
    contentsById[file.directory + "|" + file.name] = contents;
    files.push_back(file);
  }

  for (int mode = 0; mode <= 2; ++mode) {
    const auto records =
        RunSearch({.Roots = {tree_.Root()}, .Kind = ZWIL_KIND_AFTER_WALK, .Mode = mode});
    EXPECT_EQ(FoundGroups(records, mode, contentsById), ExpectedGroups(files, mode))
        << "mode " << mode;
    // Files without a duplicate count too. The number is below 3000 when paths were drawn twice,
    // hence files.size().
    EXPECT_EQ(CurrentProgress().FileCount, files.size());
    // The records are in record order: folded name, then size.
    for (std::size_t i = 1; i < records.size(); ++i) {
      // The comparison is by unsigned bytes, so the Japanese names come after the ASCII ones.
      const int byName = std::string(records[i - 1].FoldedName).compare(records[i].FoldedName);
      ASSERT_LE(byName, 0) << "mode " << mode;
      // In mode 0 one name may cover several sizes in no promised order, so sizes are compared
      // from mode 1 on.
      if (byName == 0 && mode >= 1) {
        ASSERT_LE(records[i - 1].SizeLow, records[i].SizeLow);
      }
    }
  }
}

}  // namespace
}  // namespace zwil::testing
