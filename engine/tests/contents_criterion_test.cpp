// The contents criterion: which files are read, and unreadable files.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>
#include <algorithm>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <set>
#include <utility>

#include "support/engine_fixture.h"
#include "support/fake_file_system.h"
#include "support/search_lists.h"
#include "support/temp_tree.h"

namespace zwil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

// Checksums like the engine, remembering which files were read; files named "unreadable"
// fail as an unreadable file would.
class ChecksumWatcher {
 public:
  ChecksumWatcher() {
    SearchEngine::SetChecksumFunctionForTesting([this](const char* path, std::uint32_t& crc) {
      std::lock_guard lock(mutex_);
      read_.insert(path);
      if (std::string_view(path).ends_with("/unreadable")) return false;
      std::ifstream in(path, std::ios::binary);
      const std::string data((std::istreambuf_iterator<char>(in)), {});
      crc = static_cast<std::uint32_t>(
          ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
      return true;
    });
  }
  ~ChecksumWatcher() { SearchEngine::SetChecksumFunctionForTesting({}); }
  std::set<std::string> Read() {
    std::lock_guard lock(mutex_);
    return read_;
  }

 private:
  std::mutex mutex_;
  std::set<std::string> read_;
};

using ContentsCriterion = EngineTest;

TEST_F(ContentsCriterion, OnlyFilesWhoseNameAndSizeRepeatAreRead) {
  // Grouped after the walk, the files are read once, for checksums and proof together; grouped
  // as the walk goes, they are checksummed as they are met and read again by the proof.
  const struct {
    std::int32_t kind;
    std::vector<std::string> stageLines;  // each stage's line, in the order a file passes them
  } cases[] = {
      {ZWIL_KIND_AFTER_WALK,
       {"zwilscan::Walk: 3 directories, 6 files, 0 problems",
        "zwilscan::Contents: 1 groups, 3 files, 0 failed, 1 sets",
        "zwilscan::Grouping: 6 files, 1 groups, 2 duplicates",
        "zwilscan::Proof: 1 groups, 2 files, 1 sets, 0 left out",
        "zwilscan::Results: 2 results, 1 sets, 2 set records"}},
      {ZWIL_KIND_INCREMENTAL,
       {"zwilscan::Walk: 3 directories, 6 files, 0 problems",
        "zwilscan::Index: 6 files, 4 names and sizes, 1 repeated",
        "zwilscan::Checksum: 3 computed, 0 failed",
        "zwilscan::Grouping: 6 files, 1 groups, 2 duplicates",
        "zwilscan::Proof: 1 groups, 2 files, 1 sets, 0 left out",
        "zwilscan::Results: 2 results, 1 sets, 2 set records"}},
  };
  const std::string a1 = tree_.File("r1/a.txt", "12345");
  tree_.File("r1/unique.txt", "12345");
  tree_.File("r1/b.txt", "123");
  const std::string a2 = tree_.File("r2/A.TXT", "12345");
  tree_.File("r2/b.txt", "1234");  // same name, other size
  const std::string a3 = tree_.File("r3/a.txt", "54321");
  for (const auto& c : cases) {
    SCOPED_TRACE("kind " + std::to_string(c.kind));
    ChecksumWatcher watcher;
    const auto records = RunSearch({.Roots = {tree_.Path("r1"), tree_.Path("r2"), tree_.Path("r3")},
                                    .Kind = c.kind,
                                    .Mode = ZWIL_MATCH_CONTENT});
    EXPECT_THAT(watcher.Read(), UnorderedElementsAre(a1, a2, a3));
    EXPECT_THAT(Describe(records),
                ElementsAre(tree_.Path("r1") + "|a.txt", tree_.Path("r2") + "|A.TXT"));
    const auto messages = DebugMessages();
    EXPECT_EQ(std::vector<std::string>(
                  messages.end() - std::min(c.stageLines.size(), messages.size()), messages.end()),
              c.stageLines);
  }
}

TEST_F(ContentsCriterion, UnreadableFilesAreNeverDuplicates) {
  ChecksumWatcher watcher;
  // Two unreadable files of one name and size, and two readable ones around them.
  tree_.File("r1/unreadable", "xx");
  tree_.File("r2/unreadable", "xx");
  tree_.File("r3/unreadable", "yy");  // its read is faked to fail too
  EXPECT_TRUE(RunSearch({.Roots = {tree_.Path("r1"), tree_.Path("r2"), tree_.Path("r3")},
                         .Kind = ZWIL_KIND_AFTER_WALK,
                         .Mode = ZWIL_MATCH_CONTENT})
                  .empty());
  EXPECT_TRUE(RunSearch({.Roots = {tree_.Path("r1"), tree_.Path("r2")},
                         .Kind = ZWIL_KIND_INCREMENTAL,
                         .Mode = ZWIL_MATCH_CONTENT})
                  .empty());
}

TEST_F(ContentsCriterion, ChecksumsGroupTheFilesAndOnlyTheirBytesMakeASet) {
  // A checksum that lies: x.bin gets one value whatever its bytes (a forged twin), and the
  // z.bin of equal bytes get different values, each the same as one of other bytes.
  tree_.File("r1/x.bin", "aaaa");
  tree_.File("r2/x.bin", "bbbb");
  tree_.File("r1/z.bin", "pppp");
  tree_.File("r2/z.bin", "qqqq");
  tree_.File("r3/z.bin", "pppp");
  tree_.File("r4/z.bin", "qqqq");
  SearchEngine::SetChecksumFunctionForTesting([](const char* path, std::uint32_t& crc) {
    const std::string_view file(path);
    crc =
        file.ends_with("x.bin") || file.find("/r1/") != file.npos || file.find("/r2/") != file.npos
            ? 5
            : 6;
    return true;
  });
  for (const std::int32_t kind : {ZWIL_KIND_AFTER_WALK, ZWIL_KIND_INCREMENTAL}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    const auto records = RunSearch(
        {.Roots = {tree_.Path("r1"), tree_.Path("r2"), tree_.Path("r3"), tree_.Path("r4")},
         .Kind = kind,
         .Mode = ZWIL_MATCH_CONTENT});
    EXPECT_EQ(records.size(), 6u);
    EXPECT_THAT(ReadSets(), ::testing::IsEmpty());
  }
}

TEST_F(ContentsCriterion, RealChecksumsPairEqualContents) {
  // No watcher: the engine's own checksum.
  tree_.File("r1/data.bin", std::string(5000, 'q'));
  tree_.File("r2/data.bin", std::string(5000, 'q'));
  tree_.File("r3/data.bin", std::string(4999, 'q') + "r");
  const auto records = RunSearch({.Roots = {tree_.Path("r1"), tree_.Path("r2"), tree_.Path("r3")},
                                  .Kind = ZWIL_KIND_AFTER_WALK,
                                  .Mode = ZWIL_MATCH_CONTENT});
  EXPECT_THAT(Describe(records),
              ElementsAre(tree_.Path("r1") + "|data.bin", tree_.Path("r2") + "|data.bin"));
}

// Where the walk met r2/dup.bin, another program puts a symbolic link to an identical copy
// outside the tree: in place of the file, or of its directory.
enum class Swap { File, Directory };

void SwapForLink(TempTree& tree, Swap swap) {
  const std::string copy = tree.File("outside/dup.bin", "same bytes");
  if (swap == Swap::File) {
    ASSERT_EQ(::unlink(tree.Path("r2/dup.bin").c_str()), 0);
    tree.Link("r2/dup.bin", copy);
  } else {
    ASSERT_EQ(::rename(tree.Path("r2").c_str(), tree.Path("r2-moved").c_str()), 0);
    tree.Link("r2", tree.Path("outside"));
  }
}

// The system's files, swapped as above the moment before the first file is made for reading.
class SwapBeforeReading final : public ProofFileSource {
 public:
  explicit SwapBeforeReading(std::function<void()> swap) : swap_(std::move(swap)) {}
  std::unique_ptr<ProofFile> Make(const std::string& path) override { return MakeWalked(path, {}); }
  std::unique_ptr<ProofFile> MakeWalked(const std::string& path,
                                        const platform::FileIdentity& walked) override {
    if (swap_) std::exchange(swap_, {})();
    return SystemProofFiles().MakeWalked(path, walked);
  }

 private:
  std::function<void()> swap_;
};

std::function<void()> swapInCallback;

std::int32_t SwapOnFirstCall(std::int32_t, DuplicatedFileInfo*, SearchInfo*) {
  if (swapInCallback) std::exchange(swapInCallback, {})();
  return 0;
}

TEST_F(ContentsCriterion, AFileReplacedByALinkAfterTheWalkMetItIsChangedNeverADuplicate) {
  for (const Swap swap : {Swap::File, Swap::Directory}) {
    for (const std::int32_t kind : {ZWIL_KIND_AFTER_WALK, ZWIL_KIND_INCREMENTAL}) {
      SCOPED_TRACE(std::string(swap == Swap::File ? "file" : "directory") + " swapped, kind " +
                   std::to_string(kind));
      TempTree tree;
      tree.File("r1/dup.bin", "same bytes");
      tree.File("r2/dup.bin", "same bytes");
      // The walk lists through the system; only the reading is watched.
      FakeFileSystem files;
      SwapBeforeReading swapping([&] { SwapForLink(tree, swap); });
      files.UseProofFiles(swapping);
      if (kind == ZWIL_KIND_AFTER_WALK) {
        SearchEngine::SetFileSystemForTesting(&files);
      } else {
        swapInCallback = [&] { SwapForLink(tree, swap); };
      }
      RunSearch({.Roots = {tree.Path("r1"), tree.Path("r2")},
                 .Kind = kind,
                 .Mode = ZWIL_MATCH_CONTENT,
                 .Callback = SwapOnFirstCall});
      SearchEngine::SetFileSystemForTesting(nullptr);
      swapInCallback = {};
      EXPECT_THAT(ReadSets(), ::testing::IsEmpty());
      EXPECT_THAT(ReadProblems(), ::testing::Contains(FoundProblem{ZWIL_PROBLEM_FILE_CHANGED, 0,
                                                                   tree.Path("r2/dup.bin")}));
    }
  }
}

TEST_F(ContentsCriterion, EmptyFilesAreEqualWithoutBeingOpened) {
  for (const std::int32_t kind : {ZWIL_KIND_AFTER_WALK, ZWIL_KIND_INCREMENTAL}) {
    SCOPED_TRACE("kind " + std::to_string(kind));
    FakeFileSystem fs;
    fs.AddFile("/mem/a/e", "");
    fs.AddFile("/mem/b/E", "");
    fs.AddFile("/mem/c/e", "");
    fs.AddFile("/mem/c/alone", "");
    SearchEngine::SetFileSystemForTesting(&fs);
    RunSearch({.Roots = {"/mem"}, .Kind = kind, .Mode = ZWIL_MATCH_CONTENT});
    SearchEngine::SetFileSystemForTesting(nullptr);
    EXPECT_THAT(ReadSets(), ElementsAre(SetFile{1, "/mem/a|e"}, SetFile{1, "/mem/b|E"},
                                        SetFile{1, "/mem/c|e"}));
    EXPECT_EQ(fs.Contents().FilesMade(), 0u);
    EXPECT_THAT(ReadProblems(), ::testing::IsEmpty());
  }
}
}  // namespace
}  // namespace zwil::testing

namespace zwil::testing {
namespace {

TEST_F(ContentsCriterion, AfterTheWalkEachCandidateIsReadOnceForItsChecksumAndItsProof) {
  FakeFileSystem fs;
  fs.AddFile("/mem/a/x.bin", "same");
  fs.AddFile("/mem/b/x.bin", "same");
  fs.AddFile("/mem/c/x.bin", "diff");
  fs.AddFile("/mem/d/x.bin", "same");
  fs.AddFile("/mem/d/y.bin", "alone");
  SearchEngine::SetFileSystemForTesting(&fs);
  const auto records =
      RunSearch({.Roots = {"/mem"}, .Kind = ZWIL_KIND_AFTER_WALK, .Mode = ZWIL_MATCH_CONTENT});
  EXPECT_THAT(Describe(records), ElementsAre("/mem/a|x.bin", "/mem/b|x.bin", "/mem/d|x.bin"));
  EXPECT_THAT(ReadSets(), ElementsAre(SetFile{1, "/mem/a|x.bin"}, SetFile{1, "/mem/b|x.bin"},
                                      SetFile{1, "/mem/d|x.bin"}));
  for (const char* path : {"/mem/a/x.bin", "/mem/b/x.bin", "/mem/c/x.bin", "/mem/d/x.bin"}) {
    EXPECT_EQ(fs.Contents().StatsOf(path).BytesRead, 4u) << path;
  }
  EXPECT_EQ(fs.Contents().StatsOf("/mem/d/y.bin").Reads, 0u);
  // The live record shows the files read, and at the end again the last file walked.
  DuplicatedFileInfo current{};
  ZwilGetCurrentSearchResult(&current);
  EXPECT_STREQ(current.FileName, "y.bin");
  EXPECT_STREQ(current.Directory, "/mem/d/y.bin");
  EXPECT_THAT(DebugMessages(),
              ::testing::IsSupersetOf({"zwilscan::Contents: 1 groups, 4 files, 0 failed, 1 sets",
                                       "zwilscan::Proof: 1 groups, 3 files, 1 sets, 0 left out"}));
}

}  // namespace
}  // namespace zwil::testing
