// The bytes criterion: copies whatever their names, one member per file, the sets in the order
// met.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "support/engine_fixture.h"
#include "support/fake_file_system.h"
#include "support/search_lists.h"
#include "support/temp_tree.h"

namespace zwil::testing {
namespace {

using BytesCriterion = EngineTest;

// The first two tests repeat their searches for both kinds and expect the same sets from each:
// grouping after the walk or during it must not change what counts as a copy.
constexpr std::int32_t kKinds[] = {ZWIL_KIND_AFTER_WALK, ZWIL_KIND_INCREMENTAL};

std::atomic<int> callbackCalls{0};
std::int32_t CountCall(std::int32_t, DuplicatedFileInfo*, SearchInfo*) {
  ++callbackCalls;
  return 0;
}

// The paths of the numbered sets, in their order.
std::vector<std::string> PathsOf(const std::vector<SetFile>& sets) {
  std::vector<std::string> paths;
  // SetFile.Path is written as directory, bar and name, such as /m/a|one.txt, the form in which
  // Describe gives a record, so the two lists can be compared as they are.
  for (const SetFile& file : sets) paths.push_back(file.Path);
  return paths;
}

// The contents criterion also asks for like names, so the two criteria can agree only if equal
// files share a name apart from case. The tree is laid out that way: three a.txt, two b.bin and
// two e make three sets and seven records.
TEST_F(BytesCriterion, FindsTheSetsOfTheContentsCriterionWhereEqualBytesHaveEqualNames) {
  const std::vector<std::string> roots = {tree_.Path("r1"), tree_.Path("r2"), tree_.Path("r3")};
  tree_.File("r1/a.txt", "alpha");
  tree_.File("r2/a.txt", "alpha");
  tree_.File("r3/A.TXT", "alpha");
  tree_.File("r1/c.dat", "gamma");  // the size of the others, other bytes
  tree_.File("r1/b.bin", std::string(5000, 'q'));
  tree_.File("r2/b.bin", std::string(5000, 'q'));
  // 4999 bytes and one more give the 5000 of its namesakes, with the difference in the last byte,
  // so neither the size nor an early block rules it out.
  tree_.File("r3/b.bin", std::string(4999, 'q') + "r");
  tree_.File("r2/sub/solo.txt", "nothing like it");
  tree_.File("r1/e", "");
  tree_.File("r3/sub/e", "");
  for (const std::int32_t kind : kKinds) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    RunSearch({.Roots = roots, .Kind = kind, .Mode = ZWIL_MATCH_CONTENT});
    const auto byContents = FilesOfSets(ReadSets());
    callbackCalls = 0;
    const auto records =
        RunSearch({.Roots = roots, .Kind = kind, .Mode = ZWIL_MATCH_BYTES, .Callback = CountCall});
    const auto sets = ReadSets();
    EXPECT_EQ(FilesOfSets(sets), byContents);
    // Without a fixed count, two searches that both found nothing would pass as agreeing.
    EXPECT_EQ(byContents.size(), 3u);
    // The fixed records are those of the numbered sets, in the same order; nothing is told to
    // a callback.
    EXPECT_EQ(Describe(records), PathsOf(sets));
    EXPECT_EQ(callbackCalls.load(), 0);
    EXPECT_EQ(CurrentProgress().DuplicateCount, records.size());
  }
}

// Another file system: each case's files are held in memory, listed in the order given.
struct Case {
  const char* name;
  std::vector<std::pair<std::string, std::string>> files{};  // path, contents
  std::vector<std::pair<std::string, std::string>> links{};  // hard link, file it names
  // What happens between the walk and the reading.
  std::function<void(FakeFileSystem&)> afterWalk{};
  std::vector<SetFile> sets{};
  std::vector<FoundProblem> problems{};
  std::vector<std::string> neverRead{};
  // The default is so large that the size plus one byte remains the only bound in the check below.
  std::uint64_t mostBytesReadEach = UINT64_MAX;
  bool forgedChecksums = false;
};

// Each case runs for both kinds. A hard link is another name of the same file, not a copy, so the
// name met first stands for the file: with g linked to f, the set holds /m/a|f and /m/c|h. In the
// last case z1 is met before y1, so the two-byte files make set 2 and the bbbb files set 3.
TEST_F(BytesCriterion, GroupsFilesWhateverTheirNamesAndOnlyDistinctFilesOfEqualBytes) {
  const std::string big(100000, 'z');
  const Case cases[] = {
      {.name = "renamed copies; a size no other file has is never read",
       .files = {{"/m/a/one.txt", "hello"}, {"/m/b/two.dat", "hello"}, {"/m/b/three", "hello!"}},
       .sets = {{1, "/m/a|one.txt"}, {1, "/m/b|two.dat"}},
       .neverRead = {"/m/b/three"}},
      {.name = "a stranger of the same size", .files = {{"/m/a/x", "abcd"}, {"/m/b/y", "abce"}}},
      {.name = "strangers that differ early are read a first block each",
       .files = {{"/m/a/x", "a" + big}, {"/m/b/y", "b" + big}},
       .mostBytesReadEach = 4096},
      {.name = "a forged checksum twin",
       .files = {{"/m/a/x", "abcd"}, {"/m/b/y", "wxyz"}},
       .forgedChecksums = true},
      {.name = "two names of one file and a copy",
       .files = {{"/m/a/f", "data"}, {"/m/c/h", "data"}},
       .links = {{"/m/b/g", "/m/a/f"}},
       .sets = {{1, "/m/a|f"}, {1, "/m/c|h"}}},
      {.name = "two names of one file and nothing else",
       .files = {{"/m/a/f", "data"}},
       .links = {{"/m/b/g", "/m/a/f"}},
       .neverRead = {"/m/a/f", "/m/b/g"}},
      {.name = "two files of two names each",
       .files = {{"/m/a/f", "data"}, {"/m/c/h", "data"}},
       .links = {{"/m/b/g", "/m/a/f"}, {"/m/d/i", "/m/c/h"}},
       .sets = {{1, "/m/a|f"}, {1, "/m/c|h"}}},
      {.name = "empty and one-byte files",
       .files = {{"/m/a/e", ""},
                 {"/m/a/one", "x"},
                 {"/m/b/E2", ""},
                 {"/m/b/uno", "x"},
                 {"/m/c/ein", "y"}},
       .sets = {{1, "/m/a|e"}, {1, "/m/b|E2"}, {2, "/m/a|one"}, {2, "/m/b|uno"}},
       .neverRead = {"/m/a/e", "/m/b/E2"}},
      {.name = "a file that grew after the walk",
       .files = {{"/m/a/x", "same"}, {"/m/b/y", "same"}, {"/m/c/z", "same"}},
       .afterWalk = [](FakeFileSystem& fs) { fs.Contents().Add("/m/c/z", "same+"); },
       .sets = {{1, "/m/a|x"}, {1, "/m/b|y"}},
       .problems = {{ZWIL_PROBLEM_FILE_CHANGED, 0, "/m/c/z"}}},
      {.name = "a file that cannot be read",
       .files = {{"/m/a/x", "same"}, {"/m/b/y", "same"}},
       .afterWalk = [](FakeFileSystem& fs) { fs.Contents().FailReads("/m/b/y", EIO); },
       .problems = {{ZWIL_PROBLEM_READ_CONTENTS, EIO, "/m/b/y"}}},
      {.name = "sets in the order their first files were met, whatever their sizes",
       .files = {{"/m/a/x1", "aaaa"},
                 {"/m/a/z1", "cc"},
                 {"/m/a/y1", "bbbb"},
                 {"/m/b/x2", "aaaa"},
                 {"/m/b/y2", "bbbb"},
                 {"/m/b/z2", "cc"}},
       .sets = {{1, "/m/a|x1"},
                {1, "/m/b|x2"},
                {2, "/m/a|z1"},
                {2, "/m/b|z2"},
                {3, "/m/a|y1"},
                {3, "/m/b|y2"}}},
  };
  for (const Case& c : cases) {
    for (const std::int32_t kind : kKinds) {
      SCOPED_TRACE(std::string(c.name) + ", kind " + std::to_string(kind));
      // A new file system each round starts the read counts at zero and undoes the changes made by
      // afterWalk.
      FakeFileSystem fs;
      for (const auto& [path, contents] : c.files) fs.AddFile(path, contents);
      for (const auto& [link, file] : c.links) fs.AddHardLink(link, file);
      // The change is made before the search starts, and through Contents() alone. It passes for a
      // later one as long as the walk still lists the size given to AddFile: /m/c/z is listed with
      // 4 bytes and yields 5.
      if (c.afterWalk) c.afterWalk(fs);
      // Set in every round, so that a forged function does not carry over into the next case. The
      // forgery gives abcd and wxyz one checksum, and no set is expected, since equal checksums
      // alone do not make copies.
      SearchEngine::SetChecksumFunctionForTesting(
          c.forgedChecksums ? [](const char*, std::uint32_t& crc) {
            crc = 0x1234;
            return true;
          } : SearchEngine::ChecksumFunction{});
      SearchEngine::SetFileSystemForTesting(&fs);
      const auto records = RunSearch({.Roots = {"/m"}, .Kind = kind, .Mode = ZWIL_MATCH_BYTES});
      // fs dies with this round, so the engine must let go of its address first.
      SearchEngine::SetFileSystemForTesting(nullptr);
      const auto sets = ReadSets();
      EXPECT_EQ(sets, c.sets);
      EXPECT_EQ(Describe(records), PathsOf(sets));
      EXPECT_EQ(ReadProblems(), c.problems);
      EXPECT_EQ(CurrentProgress().FileCount, c.files.size() + c.links.size());
      for (const std::string& path : c.neverRead) {
        EXPECT_EQ(fs.Contents().StatsOf(path).Reads, 0u) << path;
      }
      // For a file of 100001 bytes the size allows 100002, but the early-difference case caps it
      // at 4096. For the grown file the size at the walk counts: 4 bytes plus 1.
      for (const auto& [path, contents] : c.files) {
        // Each byte is read at most once, and one byte past the size tells a file that grew.
        EXPECT_LE(fs.Contents().StatsOf(path).BytesRead,
                  std::min<std::uint64_t>(contents.size() + 1, c.mostBytesReadEach))
            << path;
      }
    }
  }
}

TEST_F(BytesCriterion, IsOfferedByItsOwnStartFunctionOnly) {
  tree_.File("a/x", "same");
  tree_.File("b/y", "same");
  tree_.File("c/x", "same");
  // Outside the kinds and modes defined nothing starts, and nothing of the last search changes.
  RunSearch({.Roots = {tree_.Root()}, .Mode = ZWIL_MATCH_BYTES});
  // All three files are equal, whatever their names; the name criteria below pair the two called x
  // and give 2.
  ASSERT_EQ(zwil_record_count(), 3);
  for (const auto& [kind, mode] : std::vector<std::pair<std::int32_t, std::int32_t>>{
           {2, ZWIL_MATCH_BYTES}, {-1, ZWIL_MATCH_NAME}, {1, 4}, {1, -1}}) {
    EXPECT_EQ(zwil_exec_search(kind, mode, 0, nullptr), ZWIL_E_ARGUMENT) << kind << " " << mode;
  }
  EXPECT_EQ(zwil_record_count(), 3);
  // The name criteria alike through either function.
  for (const std::int32_t mode : {ZWIL_MATCH_NAME, ZWIL_MATCH_SIZE, ZWIL_MATCH_CONTENT}) {
    const auto records = RunSearch({.Roots = {tree_.Root()}, .Mode = mode});
    const auto sets = ReadSets();
    EXPECT_EQ(records.size(), 2u) << mode;
    // The same search spelled out by hand: begin, add the directory, start, then wait, since the
    // results are to be read after the search has ended.
    ZwilStartFileSearching();
    ZwilAddSearchDirectory(tree_.Root().c_str());
    ASSERT_EQ(zwil_exec_search(ZWIL_KIND_AFTER_WALK, mode, 0, nullptr), ZWIL_OK);
    ASSERT_TRUE(WaitForSearchEnd());
    EXPECT_EQ(Describe(ReadResults()), Describe(records)) << mode;
    EXPECT_EQ(ReadSets(), sets) << mode;
  }
  // Even valid arguments are refused once the engine is gone, with an error of its own rather than
  // ZWIL_E_ARGUMENT.
  ZwilDestroyObj();
  EXPECT_EQ(zwil_exec_search(1, ZWIL_MATCH_BYTES, 0, nullptr), ERR_NO_ENGINE);
}

}  // namespace
}  // namespace zwil::testing
