/*
 * Checks how byte counts become short texts, using tables of sizes and expected strings that sit
 * on both sides of each point where the unit or the number of decimals changes. One formatter
 * reports whether its text fitted the given room; the other two fill a 20-byte field, whose unused
 * tail must be zero. Those two are run on a buffer filled with 'x', so that any byte left
 * unwritten shows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "file_size_text.h"

namespace zwil {
namespace {

constexpr std::uint64_t kKB = 1024;
constexpr std::uint64_t kMB = kKB * 1024;
constexpr std::uint64_t kGB = kMB * 1024;
constexpr std::uint64_t kTB = kGB * 1024;
constexpr std::uint64_t kPB = kTB * 1024;
constexpr std::uint64_t kEB = kPB * 1024;
constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

struct SizeCase {
  std::uint64_t size;
  const char* expected;
};

// Taking the array by reference keeps its length of 20 for sizeof; a pointer would give the
// pointer's size. The check starts at the terminator, so for "0" it covers bytes 1 to 19.
void ExpectZeroAfterText(const char (&out)[20]) {
  for (std::size_t i = std::strlen(out); i < sizeof out; ++i) EXPECT_EQ(out[i], '\0') << i;
}

TEST(ShortSizeText, PicksUnitAndTruncatesToThreeDigits) {
  // From KB on, the unit changes at 1000, not 1024: 1024000 bytes are 1000 KB and give 0.97 MB,
  // while one byte less gives 999 KB. Digits are cut, never rounded, so kMax, one byte short of 16
  // EB, stays at 15.9.
  const SizeCase cases[] = {
      {0, "0 bytes"},
      {999, "999 bytes"},
      {1000, "1000 bytes"},
      {1023, "1023 bytes"},
      {1024, "1.00 KB"},
      {1025, "1.00 KB"},
      {1536, "1.50 KB"},
      {2047, "1.99 KB"},
      {10239, "9.99 KB"},
      {10240, "10.0 KB"},
      {102399, "99.9 KB"},
      {102400, "100 KB"},
      {1023999, "999 KB"},
      {1024000, "0.97 MB"},
      {1047552, "0.99 MB"},
      {kMB - 1, "0.99 MB"},
      {kMB, "1.00 MB"},
      {1000 * kMB - 1, "999 MB"},
      {1000 * kMB, "0.97 GB"},
      {kGB, "1.00 GB"},
      {1000 * kGB - 1, "999 GB"},
      {1000 * kGB, "0.97 TB"},
      {kTB, "1.00 TB"},
      {123 * kTB + kTB / 2, "123 TB"},
      {kPB, "1.00 PB"},
      {457 * kPB / 10, "45.6 PB"},  // just below 45.7 PB
      {457 * kPB / 10 + 1, "45.7 PB"},
      {1000 * kPB - 1, "999 PB"},
      {1000 * kPB, "0.97 EB"},
      {kEB, "1.00 EB"},
      {10 * kEB, "10.0 EB"},
      {kMax, "15.9 EB"},
  };
  for (const auto& c : cases) {
    char out[20];
    ASSERT_TRUE(ShortSizeText(c.size, out, sizeof out)) << c.size;
    EXPECT_STREQ(out, c.expected) << c.size;
  }
}

TEST(ShortSizeText, RefusesABufferTooSmallForTextAndTerminator) {
  char out[8];
  std::memset(out, 'x', sizeof out);
  EXPECT_FALSE(ShortSizeText(1536, out, 7));  // "1.50 KB" needs 8 bytes
  // A refusal with at least one byte of room still leaves an empty string.
  EXPECT_EQ(out[0], '\0');
  EXPECT_TRUE(ShortSizeText(1536, out, 8));
  EXPECT_STREQ(out, "1.50 KB");

  std::memset(out, 'x', sizeof out);
  EXPECT_FALSE(ShortSizeText(0, out, 0));
  EXPECT_EQ(out[0], 'x');  // nothing is written into no room
}

TEST(FallbackSizeText, DividesWhileAbove1024UpToTerabytes) {
  // Exactly 1024 is not divided again, and each division drops its remainder: kMB + 1023 becomes
  // 1024 and stops at KB, while 1025 * kKB becomes 1025, then 1 MB. Past TB there is no larger
  // unit, so the number grows instead.
  const SizeCase cases[] = {
      {0, "0"},
      {1023, "1023"},
      {1024, "1024"},
      {1025, "1 KB"},
      {1536, "1 KB"},
      {kMB, "1024 KB"},
      {kMB + 1023, "1024 KB"},
      {1025 * kKB, "1 MB"},
      {kTB, "1024 GB"},
      {1025 * kGB, "1 TB"},
      {kPB, "1024 TB"},
      {kEB, "1048576 TB"},
      {kMax, "16777215 TB"},
  };
  for (const auto& c : cases) {
    char out[20];
    std::memset(out, 'x', sizeof out);
    FallbackSizeText(c.size, out);
    EXPECT_STREQ(out, c.expected) << c.size;
    ExpectZeroAfterText(out);
  }
}

TEST(FormatFileSize, WritesTheShortTextIntoAZeroFilledField) {
  const SizeCase cases[] = {{0, "0 bytes"}, {1536, "1.50 KB"}, {kMax, "15.9 EB"}};
  for (const auto& c : cases) {
    char out[20];
    std::memset(out, 'x', sizeof out);
    FormatFileSize(c.size, out);
    EXPECT_STREQ(out, c.expected) << c.size;
    ExpectZeroAfterText(out);
  }
}

}  // namespace
}  // namespace zwil
