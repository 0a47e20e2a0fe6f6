/*
 * Checks the text FormatFileTime writes into a 20-byte field from a file time and an offset in
 * seconds. FromUnix builds the input, Format fills the field with garbage before the call and
 * returns the text, and ExpectZeroAfterText then checks the rest of the same field. Two tests run
 * tables of cases, one for ordinary dates and one for the ends of the range. The last calls the
 * form without an offset, whose result depends on the machine's time zone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <string>

#include "file_time_text.h"

namespace zwil {
namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::uint64_t kTicksPerSecond = 10'000'000;
// 1970-01-01 00:00:00 UTC as a file time.
constexpr std::uint64_t kUnixEpoch = 116'444'736'000'000'000;

// A file time from seconds since 1970-01-01 UTC (negative before it) plus extra ticks.
constexpr std::uint64_t FromUnix(std::int64_t seconds, std::uint64_t ticks = 0) {
  // The sum is signed so that negative seconds subtract. The largest second used here,
  // 910670515199, gives 9,223,149,887,990,000,000, just below the signed limit of
  // 9,223,372,036,854,775,807; a date a year later would overflow.
  return static_cast<std::uint64_t>(static_cast<std::int64_t>(kUnixEpoch) +
                                    seconds * static_cast<std::int64_t>(kTicksPerSecond)) +
         ticks;
}

// Formats into a field filled with garbage first, so that stale bytes would show.
std::string Format(std::uint64_t fileTime, std::int64_t offset, char (&out)[20]) {
  std::memset(out, 'x', sizeof out);
  FormatFileTime(fileTime, offset, out);
  // strnlen stops at 20 bytes, so a field left without a terminator gives a wrong text instead of
  // a read past its end.
  return std::string(out, strnlen(out, sizeof out));
}

// For a text of 16 characters this checks bytes 16 to 19; for an empty one, all 20.
void ExpectZeroAfterText(const char (&out)[20]) {
  for (std::size_t i = std::strlen(out); i < sizeof out; ++i) EXPECT_EQ(out[i], '\0') << i;
}

struct TimeCase {
  const char* what;
  std::uint64_t fileTime;
  std::int64_t offset;
  const char* expected;  // "" when the field stays all zero
};

TEST(FormatFileTime, WritesLocalDateAndMinute) {
  // The offset is added before the date is split up: 1709210096 is 12:34:56 UTC on 29 February
  // 2024, so nine hours more give 21:34 and the seconds are cut off.
  const TimeCase cases[] = {
      {"seconds dropped", FromUnix(981173159), 0, "2001/02/03 04:05"},
      {"not rounded", FromUnix(981173159, kTicksPerSecond - 1), 0, "2001/02/03 04:05"},
      {"offset added", FromUnix(1709210096), 9 * kHour, "2024/02/29 21:34"},
      {"odd offset", FromUnix(1709210096), 5 * kHour + 45 * 60, "2024/02/29 18:19"},
      {"year end", FromUnix(978274800), 9 * kHour, "2001/01/01 00:00"},
      {"month end", FromUnix(980973000), 9 * kHour, "2001/02/01 05:30"},
      {"back over year", FromUnix(978318000), -5 * kHour, "2000/12/31 22:00"},
      {"leap day 2000", FromUnix(951750000), 9 * kHour, "2000/02/29 00:00"},
      {"no leap day 2100", FromUnix(4107510000), 9 * kHour, "2100/03/01 00:00"},
      {"year 9999", FromUnix(253402300740), 0, "9999/12/31 23:59"},
  };
  for (const auto& c : cases) {
    char out[20];
    EXPECT_EQ(Format(c.fileTime, c.offset, out), c.expected) << c.what;
    ExpectZeroAfterText(out);
  }
}

TEST(FormatFileTime, LeavesFieldEmptyOutsideYears1601To30827) {
  constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();
  constexpr std::int64_t kMaxOffset = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMinOffset = std::numeric_limits<std::int64_t>::min();
  const std::uint64_t lastSecond = FromUnix(910670515199);  // 30827-12-31 23:59:59 UTC
  // The limits hold for the local time, after the offset. Five hours are 180,000,000,000 ticks:
  // with an offset of minus five hours that is exactly the start of 1601, and one tick less leaves
  // the field empty. With the extreme offsets a plain 64-bit product would overflow, and must not
  // come out as a valid date.
  const TimeCase cases[] = {
      {"zero time, no offset", 0, 0, "1601/01/01 00:00"},
      {"zero time, east", 0, 9 * kHour, "1601/01/01 09:00"},
      {"zero time, west", 0, -5 * kHour, ""},
      {"first tick after offset", 5 * kHour * kTicksPerSecond, -5 * kHour, "1601/01/01 00:00"},
      {"last tick before 1601", 5 * kHour * kTicksPerSecond - 1, -5 * kHour, ""},
      {"last tick of 30827", lastSecond + kTicksPerSecond - 1, 0, "30827/12/31 23:59"},
      {"first tick of 30828", lastSecond + kTicksPerSecond, 0, ""},
      {"offset into 30828", lastSecond - 59 * 60 * kTicksPerSecond, kHour, ""},
      {"offset back into 30827", lastSecond + kTicksPerSecond, -kHour, "30827/12/31 23:00"},
      {"largest time", kMax, 0, ""},
      {"largest time and offset", kMax, kMaxOffset, ""},
      {"largest offset", 0, kMaxOffset, ""},
      {"smallest offset", kMax, kMinOffset, ""},
  };
  for (const auto& c : cases) {
    char out[20];
    EXPECT_EQ(Format(c.fileTime, c.offset, out), c.expected) << c.what;
    ExpectZeroAfterText(out);
  }
}

TEST(FormatFileTime, UsesTheCurrentOffsetWhenNoneIsGiven) {
  char out[20];
  std::memset(out, 'x', sizeof out);
  FormatFileTime(FromUnix(981173159), out);
  // Sixteen characters are a four-digit year with date, hour and minute; the hour itself cannot be
  // known here.
  ASSERT_EQ(std::strlen(out), 16u);
  EXPECT_EQ(std::string(out, 5), "2001/");  // any offset keeps this date within 2001
  ExpectZeroAfterText(out);
}

}  // namespace
}  // namespace zwil
