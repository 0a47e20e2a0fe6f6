// The proved sets: groups of equal name, size and checksum split into sets of equal
// bytes, with what it leaves out, the problems it records and its debug line.
#include "proved_sets.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <deque>
#include <string>

#include "support/fake_proof_files.h"

namespace zwil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

class ProvedSetsTest : public ::testing::Test {
 protected:
  // A file "x.bin" of `contents` in `directory` of the fake source.
  const FileEntry* File(const char* directory, const std::string& contents) {
    FileEntry& entry = entries_.emplace_back();
    entry.Directory = directory;
    entry.FileName = "x.bin";
    entry.FoldedName = "x.bin";
    entry.Size = 4;
    files_.Add(
        std::string(directory) + (std::string(directory).ends_with('/') ? "" : "/") + "x.bin",
        contents);
    return &entry;
  }

  std::atomic<bool> stop_{false};
  ProblemList problems_;
  ProvedSets proof_{stop_, problems_};
  FakeProofFiles files_;
  std::deque<FileEntry> entries_;
};

TEST_F(ProvedSetsTest, GroupsSplitIntoSetsOfEqualBytes) {
  const FileEntry* a = File("/a", "abcd");
  const FileEntry* b = File("/b/", "wxyz");
  const FileEntry* c = File("/c", "abcd");
  const FileEntry* d = File("/d", "wxyz");
  const FileEntry* e = File("/e", "abcd");
  const FileEntry* lone = File("/f", "lone");
  const FileEntry* gone = File("/g", "abcd");
  const FileEntry* grown = File("/h", "abcde");
  const FileEntry* other = File("/i", "abcd");
  files_.FailReads("/g/x.bin", EIO);

  const ProvedSets::Sets sets = proof_.Prove({{a, b, c, d, e, lone}, {gone, grown, other}}, files_);
  EXPECT_THAT(sets, ElementsAre(ElementsAre(a, c, e), ElementsAre(b, d)));
  ASSERT_EQ(problems_.Count(), 2u);
  EXPECT_EQ(problems_[0].Kind, ProblemKind::ReadContents);
  EXPECT_EQ(problems_[0].Error, EIO);
  EXPECT_EQ(problems_[0].Path, "/g/x.bin");
  EXPECT_EQ(problems_[1].Kind, ProblemKind::FileChanged);
  EXPECT_EQ(problems_[1].Path, "/h/x.bin");
  EXPECT_EQ(proof_.DebugLine(), "zwilscan::Proof: 2 groups, 9 files, 2 sets, 4 left out");
}

TEST_F(ProvedSetsTest, AStopEndsTheProofWithTheSetsProvedBefore) {
  const FileEntry* a = File("/a", "abcd");
  const FileEntry* b = File("/b", "abcd");
  const FileEntry* c = File("/c", "wxyz");
  const FileEntry* d = File("/d", "wxyz");
  // Each file takes one read: the stop comes with the first read of the second group.
  files_.BeforeRead = [&] {
    if (files_.StatsOf("/b/x.bin").Reads > 0) stop_.store(true);
  };
  const ProvedSets::Sets sets = proof_.Prove({{a, b}, {c, d}}, files_);
  EXPECT_THAT(sets, ElementsAre(ElementsAre(a, b)));
  EXPECT_TRUE(proof_.Counted().Stopped);
  EXPECT_EQ(proof_.DebugLine(), "zwilscan::Proof: 2 groups, 4 files, 1 sets, 0 left out, stopped");
  EXPECT_THAT(problems_.All(), IsEmpty());
}

}  // namespace
}  // namespace zwil::testing
