#include "file_time_text.h"

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/file_system.h"

namespace zwil {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

// Calendar days from 1601-01-01 (day 0 of a file time) to 1970-01-01 (day 0 of sys_days).
constexpr std::int64_t kDaysFrom1601To1970 =
    (std::chrono::sys_days{std::chrono::year{1970} / 1 / 1} -
     std::chrono::sys_days{std::chrono::year{1601} / 1 / 1})
        .count();

// First second, counted from 1601-01-01, that no longer has a date text: 30828-01-01 00:00.
constexpr std::int64_t kEndSeconds = (std::chrono::sys_days{std::chrono::year{30828} / 1 / 1} -
                                      std::chrono::sys_days{std::chrono::year{1601} / 1 / 1})
                                         .count() *
                                     kSecondsPerDay;

}  // namespace

void FormatFileTime(std::uint64_t fileTime, std::int64_t utcOffsetSeconds, char (&out)[20]) {
  std::memset(out, 0, sizeof out);

  // Whole seconds suffice: the offset is whole seconds, so it never moves the sub-second part,
  // and the text shows minutes only. The quotient is below 2^61, so it fits the signed type.
  const auto seconds = static_cast<std::int64_t>(fileTime / kTicksPerSecond);
  if (utcOffsetSeconds > 0 && seconds > std::numeric_limits<std::int64_t>::max() - utcOffsetSeconds)
    return;
  // `seconds` is not negative, so adding a negative offset cannot underflow.
  const std::int64_t local = seconds + utcOffsetSeconds;
  if (local < 0 || local >= kEndSeconds) return;

  const std::int64_t days = local / kSecondsPerDay;
  const std::int64_t secondOfDay = local % kSecondsPerDay;
  const std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::days{days - kDaysFrom1601To1970}}};

  // The text is at most "30827/12/31 23:59"; the wider buffer only spares the compiler from
  // proving that.
  char text[64];
  const int length = std::snprintf(
      text, sizeof text, "%4.4d/%2.2d/%2.2d %2.2d:%2.2d", static_cast<int>(date.year()),
      static_cast<int>(unsigned{date.month()}), static_cast<int>(unsigned{date.day()}),
      static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60));
  if (length > 0 && static_cast<std::size_t>(length) < sizeof out)
    std::memcpy(out, text, static_cast<std::size_t>(length));
}

void FormatFileTime(std::uint64_t fileTime, char (&out)[20]) {
  FormatFileTime(fileTime, platform::CurrentUtcOffsetSeconds(), out);
}

}  // namespace zwil
