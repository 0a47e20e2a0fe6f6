#include "record_texts.h"

#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

// The engine's own size text, built into this library from the engine's source.
#include "file_size_text.h"

namespace zwil {
namespace {

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;

constexpr std::int64_t kDaysFrom1601To1970 =
    (std::chrono::sys_days{std::chrono::year{1970} / 1 / 1} -
     std::chrono::sys_days{std::chrono::year{1601} / 1 / 1})
        .count();

// The first second after 1601-01-01 without a date text: 30828-01-01 00:00.
constexpr std::int64_t kEndSeconds = (std::chrono::sys_days{std::chrono::year{30828} / 1 / 1} -
                                      std::chrono::sys_days{std::chrono::year{1601} / 1 / 1})
                                         .count() *
                                     kSecondsPerDay;

}  // namespace

std::string FileSizeText(std::uint64_t size) {
  char field[20];
  WriteFileSizeField(size, field);
  return std::string(field, ::strnlen(field, sizeof field));
}

void WriteFileSizeField(std::uint64_t size, char (&field)[20]) {
  FormatFileSize(size, field);
}

void WriteFileTimeField(std::uint64_t fileTime, std::int64_t utcOffsetSeconds, char (&field)[20]) {
  std::memset(field, 0, sizeof field);
  const auto seconds = static_cast<std::int64_t>(fileTime / kTicksPerSecond);
  if (utcOffsetSeconds > 0 && seconds > std::numeric_limits<std::int64_t>::max() - utcOffsetSeconds)
    return;
  const std::int64_t local = seconds + utcOffsetSeconds;
  if (local < 0 || local >= kEndSeconds) return;
  const std::int64_t days = local / kSecondsPerDay;
  const std::int64_t second_of_day = local % kSecondsPerDay;
  const std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::days{days - kDaysFrom1601To1970}}};
  char text[64];
  const int length = std::snprintf(
      text, sizeof text, "%4.4d/%2.2d/%2.2d %2.2d:%2.2d", static_cast<int>(date.year()),
      static_cast<int>(unsigned{date.month()}), static_cast<int>(unsigned{date.day()}),
      static_cast<int>(second_of_day / 3600), static_cast<int>(second_of_day / 60 % 60));
  if (length > 0 && static_cast<std::size_t>(length) < sizeof field)
    std::memcpy(field, text, static_cast<std::size_t>(length));
}

std::string FileTimeText(std::uint64_t fileTime, std::int64_t utcOffsetSeconds) {
  char field[20];
  WriteFileTimeField(fileTime, utcOffsetSeconds, field);
  return std::string(field, ::strnlen(field, sizeof field));
}

std::int64_t CurrentUtcOffsetSeconds() {
  const std::time_t now = std::time(nullptr);
  struct tm local;
  if (::localtime_r(&now, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

}  // namespace zwil
