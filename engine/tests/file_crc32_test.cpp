/*
 * Holds the CRC-32 code against zlib on two levels. The table and each kernel this processor can
 * run are compared with zlib's own results, over random bytes taken whole and in pieces. The file
 * tests then read real files through one CCRC32 object per test and look at the checksum, the
 * failure report and, in several cases, the debug messages caught by a sink. A failed read gives
 * 0xFFFFFFFF, which could also be a genuine checksum, so the failure has to be reported
 * separately.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "crc32_kernel.h"
#include "debug_output.h"
#include "file_crc32.h"

namespace zwil {
namespace {

std::uint32_t ZlibCrc(const unsigned char* data, std::size_t length) {
  return static_cast<std::uint32_t>(::crc32_z(0, data, length));
}

// The generator's sequence is fixed by the standard, so a seed gives the same bytes on each run
// and a failure can be repeated.
std::vector<unsigned char> RandomBytes(std::size_t count, unsigned seed) {
  std::mt19937 generator(seed);
  std::vector<unsigned char> bytes(count);
  for (auto& byte : bytes) byte = static_cast<unsigned char>(generator());
  return bytes;
}

// The kernels share one signature: the checksum so far, the next bytes and their count go in, the
// new checksum comes out.
struct NamedKernel {
  const char* name;
  std::uint32_t (*update)(std::uint32_t, const void*, std::size_t);
};

std::vector<NamedKernel> KernelsOfThisProcessor() {
  std::vector<NamedKernel> kernels = {{"reference", Crc32UpdateReference},
                                      {"sliced", Crc32UpdateSliced},
                                      {"dispatched", Crc32Update}};
  // Calling this kernel on a processor without the carry-less multiply instructions would end the
  // test program, so it joins the list only after the check.
  if (Crc32ClmulAvailable()) kernels.push_back({"clmul", Crc32UpdateClmul});
  return kernels;
}

TEST(Crc32Table, IsTheReflectedTableOfTheIeeePolynomial) {
  CCRC32 crc;
  EXPECT_EQ(crc.table_ready, 1);
  EXPECT_EQ(crc.buffer_size, 1024u);
  EXPECT_NE(crc.buffer, nullptr);
  EXPECT_EQ(crc.crc_table[0], 0u);
  EXPECT_EQ(crc.crc_table[1], 0x77073096u);
  // Entry 128 is the reflected polynomial itself: seven shifts bring the single set bit down to
  // bit 0, and the eighth shifts it out and applies the polynomial once.
  EXPECT_EQ(crc.crc_table[128], 0xEDB88320u);
  EXPECT_EQ(crc.crc_table[255], 0x2D02EF8Du);
  const z_crc_t* zlibTable = ::get_crc_table();
  for (int i = 0; i < 256; ++i) EXPECT_EQ(crc.crc_table[i], zlibTable[i]) << "entry " << i;
}

TEST(Crc32Kernels, MatchZlibForEveryLengthAndAlignment) {
  // The 64 spare bytes leave room for the start offset, which is at most 60, even at the longest
  // length of 3 MiB.
  const auto data = RandomBytes(3 * 1024 * 1024 + 64, 1);
  std::vector<std::size_t> lengths;
  for (std::size_t length = 0; length <= 300; ++length) lengths.push_back(length);
  for (std::size_t length = 301; length <= 5000; length += 37) lengths.push_back(length);
  for (std::size_t length : {1u << 16, (1u << 20) + 13, 3u << 20}) lengths.push_back(length);

  for (const auto& kernel : KernelsOfThisProcessor()) {
    for (std::size_t length : lengths) {
      // Every misalignment for the short lengths, one per length beyond.
      const std::size_t offsets = length <= 300 ? 16 : 1;
      // Sixteen consecutive starts meet every remainder modulo 16, wherever the vector's memory
      // happens to begin.
      for (std::size_t k = 0; k < offsets; ++k) {
        // For long lengths the offset varies with the length: 301 starts at 57, 338 at 33.
        const std::size_t offset = length <= 300 ? k : length % 61;
        const unsigned char* start = data.data() + offset;
        ASSERT_EQ(kernel.update(0, start, length), ZlibCrc(start, length))
            << kernel.name << " length " << length << " offset " << offset;
      }
    }
  }
}

TEST(Crc32Kernels, UpdateInPiecesGivesTheChecksumOfTheWhole) {
  const auto data = RandomBytes(20000, 2);
  const std::uint32_t whole = ZlibCrc(data.data(), data.size());
  // Sizes on and around 16 and 64 bytes, where block-wise code changes to its tail handling, and
  // odd ones that shift the alignment from piece to piece.
  const std::size_t pieceSizes[] = {1, 7, 16, 63, 64, 65, 1000, 1024, 4099};
  for (const auto& kernel : KernelsOfThisProcessor()) {
    for (std::size_t pieceSize : pieceSizes) {
      std::uint32_t crc = 0;
      for (std::size_t at = 0; at < data.size(); at += pieceSize) {
        // The last piece may be short: with pieces of 7, the 20000 bytes end in a piece of 1.
        crc = kernel.update(crc, data.data() + at, std::min(pieceSize, data.size() - at));
      }
      EXPECT_EQ(crc, whole) << kernel.name << " pieces of " << pieceSize;
    }
    // A seed that is not a checksum of anything is taken as zlib takes it.
    EXPECT_EQ(kernel.update(0x12345678u, data.data(), 777),
              static_cast<std::uint32_t>(::crc32_z(0x12345678u, data.data(), 777)))
        << kernel.name;
  }
}

class FileCrc : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "crc32_test.XXXXXX").string();
    // mkdtemp writes the chosen name over the X's in place, so the path can be taken from the
    // pattern only after this call.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    SetDebugSink([this](std::string_view message) { messages_.emplace_back(message); });
  }
  void TearDown() override {
    // The sink holds a pointer to this fixture and must be gone before the fixture is, or a later
    // message would be written into a destroyed object.
    SetDebugSink({});
    std::filesystem::remove_all(dir_);
  }

  std::string WriteFile(const std::string& name, const std::vector<unsigned char>& bytes) {
    const std::string path = (dir_ / name).string();
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    // The stream is closed, and its bytes handed to the system, as the function returns, so the
    // caller can read the whole file at once.
    return path;
  }

  std::filesystem::path dir_;
  std::vector<std::string> messages_;
  CCRC32 crc_;
};

TEST_F(FileCrc, ReadsTheWholeFileWhateverItsSize) {
  // Around the 1024-byte step, and beyond the read-ahead block.
  const std::size_t sizes[] = {0, 1, 1023, 1024, 1025, 2048, (5u << 20) + 7};
  for (std::size_t size : sizes) {
    const auto bytes = RandomBytes(size, static_cast<unsigned>(size));
    const std::string path = WriteFile("file" + std::to_string(size), bytes);
    // Starts as true so that the check below proves a success clears the flag, not merely leaves
    // it alone.
    bool failed = true;
    EXPECT_EQ(crc_.file_crc(path.c_str(), &failed), ZlibCrc(bytes.data(), bytes.size()))
        << size << " bytes";
    EXPECT_FALSE(failed) << size << " bytes";
  }
  // An empty file is a success with checksum 0, and the flag argument may be left out.
  EXPECT_EQ(crc_.file_crc(WriteFile("empty", {}).c_str()), 0x00000000u);
  EXPECT_TRUE(messages_.empty());
}

TEST_F(FileCrc, ANonRegularOrMissingFileFailsWithOneMessage) {
  const std::string fifo = (dir_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // no writer: a blocking open would never return
  const std::string missing = (dir_ / "missing").string();
  const std::string directory = dir_.string();
  // Five different causes, among them a device that would open without trouble and a null path,
  // all end in the same message.
  const char* paths[] = {missing.c_str(), directory.c_str(), fifo.c_str(), "/dev/null", nullptr};
  for (const char* path : paths) {
    // Cleared for each path, so the comparison below also proves that a failure reports itself
    // just once.
    messages_.clear();
    bool failed = false;
    EXPECT_EQ(crc_.file_crc(path, &failed), 0xFFFFFFFFu) << (path ? path : "null");
    EXPECT_TRUE(failed);
    EXPECT_EQ(messages_, std::vector<std::string>{"CCRC32::file_crc fopen failed\n"});
  }
  // The object stays usable after failures.
  const auto bytes = RandomBytes(5000, 3);
  EXPECT_EQ(crc_.file_crc(WriteFile("after", bytes).c_str()), ZlibCrc(bytes.data(), 5000));
}

TEST_F(FileCrc, AReadErrorBeforeTheEndFails) {
  // A regular file whose first read fails: address 0 of this process is not mapped.
  const int probe = ::open("/proc/self/mem", O_RDONLY);
  if (probe < 0) GTEST_SKIP() << "/proc/self/mem cannot be opened here";
  ::close(probe);
  bool failed = false;
  // This file opens as a regular one, so the failure comes from the read and carries a different
  // message from a failed open.
  EXPECT_EQ(crc_.file_crc("/proc/self/mem", &failed), 0xFFFFFFFFu);
  EXPECT_TRUE(failed);
  EXPECT_EQ(messages_, std::vector<std::string>{"CCRC32::file_crc read failed\n"});
}

TEST_F(FileCrc, AnObjectWithoutBufferFailsOnItsFirstRead) {
  const std::string path = WriteFile("small", RandomBytes(10, 4));
  // Without its buffer the object cannot take in even 10 bytes. The fault must come back as an
  // ordinary failure, not as an exception in the caller.
  crc_.buffer.reset();
  bool failed = false;
  EXPECT_EQ(crc_.file_crc(path.c_str(), &failed), 0xFFFFFFFFu);
  EXPECT_TRUE(failed);
  EXPECT_EQ(messages_,
            std::vector<std::string>{"CCRC32::file_crc exception raised during process\n"});
}

TEST_F(FileCrc, AFileThatGivesMoreOrFewerBytesThanItsSizeHasChanged) {
  const auto bytes = RandomBytes(5000, 5);
  const std::string path = WriteFile("sized", bytes);
  struct Case {
    std::int64_t expectedSize;
    ChecksumFailure failure;
  };
  // The file has 5000 bytes: expecting 4999 meets one too many, expecting 5001 an early end. An
  // expected size of 0 is taken literally, whereas -1 turns the comparison off.
  for (const Case c : {Case{5000, ChecksumFailure::None}, Case{4999, ChecksumFailure::Changed},
                       Case{5001, ChecksumFailure::Changed}, Case{0, ChecksumFailure::Changed},
                       Case{-1, ChecksumFailure::None}}) {
    ChecksumOutcome outcome;
    const std::uint32_t crc = crc_.file_crc(path.c_str(), c.expectedSize, nullptr, outcome);
    EXPECT_EQ(outcome.Failure, c.failure) << c.expectedSize;
    // A changed file gives the failure value, not the checksum of the bytes that were read.
    EXPECT_EQ(crc, c.failure == ChecksumFailure::None ? ZlibCrc(bytes.data(), bytes.size())
                                                      : CCRC32::kFailure)
        << c.expectedSize;
  }
}

TEST_F(FileCrc, AFileOfSizeZeroThatNeverEndsIsNotReadOn) {
  // The page map of a process says it is empty and reads as hundreds of gigabytes.
  ChecksumOutcome outcome;
  crc_.file_crc("/proc/self/pagemap", 0, nullptr, outcome);
  EXPECT_EQ(outcome.Failure, ChecksumFailure::Changed);
}

TEST_F(FileCrc, AStopRequestEndsTheChecksumOfAHugeFile) {
  // 64 GiB of hole: read whole, it would take many seconds.
  const std::string path = (dir_ / "huge").string();
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  const std::int64_t size = std::int64_t{64} << 30;
  // Extending the file this way writes no data, so it takes up next to no disk space yet still
  // reads as 64 GiB of zeros.
  ASSERT_EQ(::ftruncate(fd, size), 0);
  ::close(fd);
  std::atomic<bool> stop{false};
  ChecksumOutcome outcome;
  std::thread stopper([&] {
    // The pause gives the checksum time to get under way, so that the request meets it in the
    // middle of reading.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    stop.store(true);
  });
  // A check that does not leave the test on failure: the thread must still be joined below, as
  // destroying it unjoined would end the program.
  EXPECT_EQ(crc_.file_crc(path.c_str(), size, &stop, outcome), CCRC32::kFailure);
  stopper.join();
  EXPECT_EQ(outcome.Failure, ChecksumFailure::Stopped);
}

}  // namespace
}  // namespace zwil
