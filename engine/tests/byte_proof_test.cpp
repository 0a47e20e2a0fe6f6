// The proof of equal contents: which files it puts together, what it reads, and files that
// fail or change under it.
#include "byte_proof.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <cerrno>
#include <string>
#include <vector>

#include "support/fake_proof_files.h"
#include "support/temp_tree.h"

namespace zwil::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using Sets = std::vector<std::vector<std::size_t>>;

// One zlib call over the whole text gives the value that the proof's checksums are held against.
std::uint32_t Crc(const std::string& data) {
  return static_cast<std::uint32_t>(
      ::crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size())));
}
using Indices = std::vector<std::size_t>;

// Proves files of the given contents, named "0", "1", ... in the fake source.
ProofResult Prove(FakeProofFiles& files, const std::vector<std::string>& contents,
                  std::uint64_t size, const ProofLimits& limits = {}) {
  std::vector<std::string> paths;
  for (std::size_t i = 0; i < contents.size(); ++i) {
    // A file's name is its index in `contents`, so an index in the result also finds the file's
    // statistics through StatsOf(std::to_string(i)).
    paths.push_back(std::to_string(i));
    files.Add(paths.back(), contents[i]);
  }
  return ProveSameContents(paths, size, files, limits);
}

TEST(ByteProof, FilesOfEqualBytesFormSetsAndTheRestIsUnmatched) {
  const std::string big(300 * 1024, 'z');
  std::string bigOther = big;
  // Byte 204800 of 307200 lies beyond what a 64 KiB budget can hold at once, so the files agree at
  // first and must be told apart after reading has gone on for a while.
  bigOther[200 * 1024] = 'y';  // differs in a later block
  struct Case {
    const char* what;
    std::vector<std::string> contents;
    Sets sets;
    Indices unmatched;
  };
  // Sets are expected in the order of their first index and the unmatched in ascending order:
  // "abcd", "wxyz", "abcd", "wxyz" gives {0, 2} before {1, 3}.
  const Case cases[] = {
      {"all equal", {"abcd", "abcd", "abcd"}, {{0, 1, 2}}, {}},
      {"two pairs interleaved", {"abcd", "wxyz", "abcd", "wxyz"}, {{0, 2}, {1, 3}}, {}},
      {"one left alone", {"abcd", "abce", "abcd"}, {{0, 2}}, {1}},
      {"nothing equal", {"aaaa", "bbbb", "cccc", "dddd", "eeee", "ffff"}, {}, {0, 1, 2, 3, 4, 5}},
      {"empty files", {"", ""}, {{0, 1}}, {}},
      {"difference past the first block",
       {big, bigOther, big, bigOther, big, big},
       {{0, 2, 4, 5}, {1, 3}},
       {}},
  };
  for (const bool checksums : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (checksums ? ", with checksums" : ""));
      // A new source for each run, so the read statistics below count this run alone.
      FakeProofFiles files;
      // A small budget: several blocks per file for the large contents.
      const ProofResult result = Prove(files, c.contents, c.contents[0].size(),
                                       {.MemoryBudget = 64 * 1024, .Checksums = checksums});
      EXPECT_EQ(result.Sets, c.sets);
      EXPECT_EQ(result.Unmatched, c.unmatched);
      EXPECT_THAT(result.Faults, IsEmpty());
      EXPECT_FALSE(result.Stopped);
      // Every byte is read once (all of them for the checksums), and no file further than one
      // byte past its size.
      for (std::size_t i = 0; i < c.contents.size(); ++i) {
        const auto& stats = files.StatsOf(std::to_string(i));
        if (checksums) {
          // An exact count catches both faults: a file dropped at its first difference would fall
          // short, and one read again for its checksum would exceed its size.
          EXPECT_EQ(stats.BytesRead, c.contents[i].size());
          EXPECT_EQ(result.Checksums[i], Crc(c.contents[i])) << i;
        } else {
          // Without checksums a file may be given up once it matches no other, so its size is only
          // an upper bound.
          EXPECT_LE(stats.BytesRead, c.contents[i].size());
        }
        EXPECT_LE(stats.FurthestRead, c.contents[i].size() + 1);
      }
    }
  }
}

TEST(ByteProof, WithChecksumsAFileThatMatchesNoneIsReadOnToItsEnd) {
  // The files differ in their first block; the last grows past its size.
  const std::string tail(50000, 't');
  FakeProofFiles files;
  // The size given is 50001, one letter and the tail. The first two files have just that many
  // bytes, the third has 50002.
  const ProofResult result = Prove(files, {"a" + tail, "b" + tail, "c" + tail + "!"},
                                   tail.size() + 1, {.MemoryBudget = 3 * 4096, .Checksums = true});
  EXPECT_THAT(result.Sets, IsEmpty());
  EXPECT_EQ(result.Unmatched, (Indices{0, 1}));
  // File 2 differs from the others at its first byte, but its growth shows only at its end. The
  // fault therefore proves that reading went on after the mismatch.
  ASSERT_EQ(result.Faults.size(), 1u);
  EXPECT_EQ(result.Faults[0].Index, 2u);
  EXPECT_EQ(result.Faults[0].Kind, ProofFault::Changed);
  EXPECT_EQ(result.Checksums[0], Crc("a" + tail));
  EXPECT_EQ(result.Checksums[1], Crc("b" + tail));
}

TEST(ByteProof, ManyLookalikesCostOneReadEach) {
  // Thousands of small files of one size, in pairs of contents: one block reads each whole.
  constexpr std::size_t kFiles = 4000;
  std::vector<std::string> contents;
  for (std::size_t i = 0; i < kFiles; ++i) {
    std::string data(6148, '\0');
    const std::string tag = std::to_string(i / 2);
    // The tag replaces as many zeros as it has digits, so the size stays 6148. The zero after it
    // keeps "1" distinct from "10".
    data.replace(100, tag.size(), tag);
    contents.push_back(std::move(data));
  }
  FakeProofFiles files;
  const ProofResult result = Prove(files, contents, 6148);
  EXPECT_EQ(result.Sets.size(), kFiles / 2);
  // Files 14 and 15 both carry the tag 7, since 14 / 2 and 15 / 2 are 7, and no other file does.
  EXPECT_EQ(result.Sets[7], (Indices{14, 15}));
  // One read a file leaves no room for a separate read to look for bytes past the end.
  EXPECT_EQ(files.TotalReads(), kFiles);
}

TEST(ByteProof, FilesThatFailOrChangeAreLeftOut) {
  struct Case {
    const char* what;
    std::vector<std::string> contents;
    int failingFile;  // -1 for none
    ProofFault kind;
    int error;
  };
  const std::string same(10000, 'q');
  const Case cases[] = {
      {"grew", {same, same, same + "more"}, -1, ProofFault::Changed, 0},
      {"shrank", {same, same, same.substr(0, 9000)}, -1, ProofFault::Changed, 0},
      {"unreadable at the start", {same, same, same}, 0, ProofFault::Unreadable, EIO},
      {"unreadable part-way", {same, same, same}, 1, ProofFault::Unreadable, EIO},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeProofFiles files;
    if (c.failingFile >= 0) {
      // The offset follows from the index: file 0 fails from the start, file 1 at 5000 of its
      // 10000 bytes, when its reading is under way.
      files.FailReads(std::to_string(c.failingFile), c.error, c.failingFile == 0 ? 0 : 5000);
    }
    const ProofResult result = Prove(files, c.contents, same.size(), {.MemoryBudget = 3 * 4096});
    // Cases without a failing read put the file of the wrong length last, at index 2.
    const std::size_t bad = c.failingFile >= 0 ? static_cast<std::size_t>(c.failingFile) : 2;
    ASSERT_EQ(result.Faults.size(), 1u);
    EXPECT_EQ(result.Faults[0].Index, bad);
    EXPECT_EQ(result.Faults[0].Kind, c.kind);
    EXPECT_EQ(result.Faults[0].Error, c.error);
    Indices good;
    for (std::size_t i = 0; i < 3; ++i)
      if (i != bad) good.push_back(i);
    // A fault takes out only its own file. With file 1 bad, files 0 and 2 must still form a set.
    EXPECT_EQ(result.Sets, Sets{good});
    EXPECT_THAT(result.Unmatched, IsEmpty());
    // In the "grew" case file 2 has 10004 bytes, and reading must end by 10001: one byte too many
    // is enough to know that it changed.
    EXPECT_LE(files.StatsOf("2").FurthestRead, same.size() + 1);
  }
}

TEST(ByteProof, KeepsNoMoreFilesOpenThanAllowed) {
  std::vector<std::string> contents(200, std::string(20000, 'k'));
  // Indices 0, 3, ... 198 make 67 files with a 'j', leaving 133 without. File 0 is among the 67,
  // so their set comes first. The budget comes to 4096 bytes a file, so the difference at 15000 is
  // met only after several rounds over far more files than may stay open.
  for (std::size_t i = 0; i < contents.size(); i += 3) contents[i][15000] = 'j';
  FakeProofFiles files;
  const ProofResult result =
      Prove(files, contents, 20000, {.MemoryBudget = 200 * 4096, .MostOpenFiles = 16});
  ASSERT_EQ(result.Sets.size(), 2u);
  EXPECT_EQ(result.Sets[0].size(), 67u);
  EXPECT_EQ(result.Sets[1].size(), 133u);
  EXPECT_LE(files.MostOpenAtOnce(), 16u + 1u);  // the file just opened, before it is closed
}

TEST(ByteProof, AStopEndsTheProofBeforeTheNextRead) {
  std::atomic<bool> stop{false};
  FakeProofFiles files;
  std::size_t reads = 0;
  files.BeforeRead = [&] {
    // The flag is raised as the fifth read begins. That read still counts, and a sixth would mean
    // that the flag was not looked at in between.
    if (++reads == 5) stop.store(true);
  };
  // A megabyte a file against a budget of 12 KiB needs far more than five reads, so the proof
  // cannot finish before the stop.
  const std::string same(1 << 20, 's');
  const ProofResult result =
      Prove(files, {same, same, same}, same.size(), {.MemoryBudget = 3 * 4096, .Stop = &stop});
  EXPECT_TRUE(result.Stopped);
  EXPECT_EQ(files.TotalReads(), 5u);
}

TEST(ByteProof, SystemFilesAreReadWhole) {
  TempTree tree;
  const std::string data(70000, 'r');
  // File "c" has 70001 bytes where 70000 are expected, and "gone" is a path with no file behind
  // it.
  const std::vector<std::string> paths = {tree.File("a", data), tree.File("b", data),
                                          tree.File("c", data + "!"), tree.Path("gone")};
  const ProofResult result = ProveSameContents(paths, data.size(), SystemProofFiles(), {});
  EXPECT_THAT(result.Sets, ElementsAre(Indices{0, 1}));
  // The faults are expected in the order of the paths: "c" at index 2, then "gone" at index 3.
  ASSERT_EQ(result.Faults.size(), 2u);
  EXPECT_EQ(result.Faults[0].Kind, ProofFault::Changed);
  EXPECT_EQ(result.Faults[1].Kind, ProofFault::Unreadable);
  EXPECT_EQ(result.Faults[1].Error, ENOENT);
}

}  // namespace
}  // namespace zwil::testing
