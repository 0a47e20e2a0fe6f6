// Checksums as the walk goes: the CRC-32 it writes into an entry, the failures it marks, the
// problems it records, and its patience with a process out of descriptors.
#include "walk_checksums.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>

#include "support/temp_tree.h"

namespace zwil::testing {
namespace {

constexpr std::uint32_t kCrcOfDigits = 0xCBF43926u;  // CRC-32 of "123456789"

FileEntry EntryOfSize(std::int64_t size) {
  FileEntry entry;
  entry.Size = size;
  return entry;
}

// The stage is built from the stop flag and the problem list, so both are declared before it. Each
// test gets a new fixture, and its counters start at zero.
class WalkChecksumsTest : public ::testing::Test {
 protected:
  std::atomic<bool> stop_{false};
  ProblemList problems_;
  WalkChecksums stage_{stop_, problems_};
  TempTree tree_;
};

TEST_F(WalkChecksumsTest, ReadableChangedAndMissingFiles) {
  const std::string digits = tree_.File("digits", "123456789");
  struct Case {
    const char* what;
    std::string path;
    std::int64_t size;
    std::uint32_t crc;
    bool failed;
    std::size_t problems;
    ProblemKind kind;
    int error;
  };
  // The second case passes the nine-byte file with a listed size of 5, which looks like growth
  // without touching the file.
  const Case cases[] = {
      {"readable", digits, 9, kCrcOfDigits, false, 0, {}, 0},
      {"grown since listed", digits, 5, CCRC32::kFailure, true, 1, ProblemKind::FileChanged, 0},
      {"gone", tree_.Path("gone"), 9, CCRC32::kFailure, true, 1, ProblemKind::ReadContents, ENOENT},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Only the problem list is cleared, so index 0 belongs to this case while the stage's counters
    // run on.
    problems_.Clear();
    FileEntry entry = EntryOfSize(c.size);
    stage_.Compute(entry, c.path.c_str());
    EXPECT_EQ(entry.Crc, c.crc);
    EXPECT_EQ(entry.ChecksumFailed, c.failed);
    // Stops the test on a wrong count, before index 0 is read from a list that may be empty.
    ASSERT_EQ(problems_.Count(), c.problems);
    if (c.problems != 0) {
      EXPECT_EQ(problems_[0].Kind, c.kind);
      EXPECT_EQ(problems_[0].Error, c.error);
      EXPECT_EQ(problems_[0].Path, c.path);
    }
  }
  // Failed files count as computed too: three calls, two of them failures.
  EXPECT_EQ(stage_.DebugLine(), "zwilscan::Checksum: 3 computed, 2 failed");
}

TEST_F(WalkChecksumsTest, AStoppedChecksumFailsWithoutAProblem) {
  const std::string big = tree_.File("big", std::string(4 << 20, 'b'));
  // Set before the call, so the outcome does not depend on timing. The entry's size matches the
  // file's 4 MiB, which rules out a size change as the cause of failure.
  stop_.store(true);
  FileEntry entry = EntryOfSize(4 << 20);
  stage_.Compute(entry, big.c_str());
  EXPECT_TRUE(entry.ChecksumFailed);
  EXPECT_EQ(problems_.Count(), 0u);
}

TEST_F(WalkChecksumsTest, AReplacementDecidesAndFailReadsNothing) {
  // The path does not exist, so success shows that the replacement's answer is used instead of the
  // file.
  stage_.Replace([](const char*, std::uint32_t& crc) {
    crc = 42;
    return true;
  });
  FileEntry entry = EntryOfSize(1);
  stage_.Compute(entry, "/nowhere/at/all");
  EXPECT_EQ(entry.Crc, 42u);
  EXPECT_FALSE(entry.ChecksumFailed);

  // The same entry is used again, so the earlier 42 and the success must both be overwritten.
  stage_.Replace([](const char*, std::uint32_t&) { return false; });
  stage_.Compute(entry, "/nowhere/at/all");
  EXPECT_TRUE(entry.ChecksumFailed);
  EXPECT_EQ(entry.Crc, CCRC32::kFailure);
  ASSERT_EQ(problems_.Count(), 1u);
  EXPECT_EQ(problems_[0].Kind, ProblemKind::ReadContents);

  // Fail marks the entry and counts it, but adds no problem. Two Compute calls and one Fail make 3
  // computed; the second Compute and the Fail make 2 failed.
  FileEntry unjoinable = EntryOfSize(1);
  stage_.Fail(unjoinable);
  EXPECT_TRUE(unjoinable.ChecksumFailed);
  EXPECT_EQ(unjoinable.Crc, CCRC32::kFailure);
  EXPECT_EQ(problems_.Count(), 1u);
  EXPECT_EQ(stage_.Counted().Computed, 3u);
  EXPECT_EQ(stage_.Counted().Failed, 2u);
}

TEST_F(WalkChecksumsTest, OutOfDescriptorsTheFileIsTriedAgain) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  // The sanitizers' runtime opens descriptors of its own while it checks: with none left it
  // reports faults that are not there.
  GTEST_SKIP() << "needs every descriptor of the process";
#endif
  // Written before the limit drops, since creating the file itself needs a descriptor.
  const std::string digits = tree_.File("digits", "123456789");
  // No descriptor left: the lowest free one is the limit. Another thread gives room back soon.
  const int lowest = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  ASSERT_GE(lowest, 0);
  ::close(lowest);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit lowered = saved;
  // The limit is one above the highest number allowed. If 7 is the lowest free descriptor, a limit
  // of 7 leaves only 0 to 6, all taken. The hard limit stays, so the soft one can be raised again
  // without privileges.
  lowered.rlim_cur = static_cast<rlim_t>(lowest);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
  // The limit belongs to the whole process, so raising it here helps the Compute call waiting in
  // the test's thread. The delay gives that call time to meet the shortage first.
  std::thread giveBack([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ::setrlimit(RLIMIT_NOFILE, &saved);
  });
  FileEntry entry = EntryOfSize(9);
  stage_.Compute(entry, digits.c_str());
  // Joined before the checks, so the limit is restored and the thread no longer uses the captured
  // local.
  giveBack.join();
  EXPECT_FALSE(entry.ChecksumFailed);
  EXPECT_EQ(entry.Crc, kCrcOfDigits);
  EXPECT_EQ(problems_.Count(), 0u);
}

}  // namespace
}  // namespace zwil::testing
