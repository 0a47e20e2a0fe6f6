/*
 * Turns raw names and file times into text for JSON, CSV and date columns. JsonString walks the
 * bytes, copying each valid UTF-8 sequence whole and escaping what JSON or a reader could not take
 * as it is. Both ways to a date text run through LocalSeconds, which shifts and checks the time,
 * and LocalSecondsText, which words it; a negative number between them means that there is no date
 * to write. FileTimeTexts adds a memory of the last minute written.
 */
#include "text_forms.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>

namespace zwil::results {
namespace {

// Length of the valid UTF-8 sequence at the start of `bytes`, or 0 when there is none.
std::size_t Utf8SequenceLength(const unsigned char* bytes, std::size_t left) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  // The usual range of a second byte; some lead bytes narrow it below.
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  // C0 and C1 are left out because they could only begin overlong forms of ASCII.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) secondLow = 0xA0;   // no overlong forms
    if (lead == 0xED) secondHigh = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) secondLow = 0x90;   // no overlong forms
    if (lead == 0xF4) secondHigh = 0x8F;  // nothing above U+10FFFF
  } else {
    // A continuation byte with no lead before it (80-BF), or a byte that valid UTF-8 never
    // contains.
    return 0;
  }
  // The length is tested first, so a sequence cut off by the end of the text is refused before a
  // byte past the end is read.
  if (left < length || bytes[1] < secondLow || bytes[1] > secondHigh) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
  }
  return length;
}

constexpr std::int64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kSecondsPerDay = 86'400;
// Days from 1601-01-01, day 0 of a file time, to 1970-01-01, day 0 of sys_days.
constexpr std::int64_t kDaysFrom1601To1970 =
    (std::chrono::sys_days{std::chrono::year{1970} / 1 / 1} -
     std::chrono::sys_days{std::chrono::year{1601} / 1 / 1})
        .count();
// The first second, counted from 1601-01-01, without a date text: 30828-01-01 00:00.
constexpr std::int64_t kEndSeconds = (std::chrono::sys_days{std::chrono::year{30828} / 1 / 1} -
                                      std::chrono::sys_days{std::chrono::year{1601} / 1 / 1})
                                         .count() *
                                     kSecondsPerDay;

// The seconds since 1601-01-01 of `fileTime` shifted by the offset, or -1 when that falls
// outside the years a date text is written for.
std::int64_t LocalSeconds(std::uint64_t fileTime, std::int64_t utcOffsetSeconds) {
  // Below 2^61: fits the signed type.
  const auto seconds = static_cast<std::int64_t>(fileTime / kTicksPerSecond);
  if (utcOffsetSeconds > 0 && seconds > std::numeric_limits<std::int64_t>::max() - utcOffsetSeconds)
    return -1;
  const std::int64_t local = seconds + utcOffsetSeconds;  // `seconds` >= 0: no underflow
  // The end is exclusive: the last minute with a text is 30827/12/31 23:59.
  return local < 0 || local >= kEndSeconds ? -1 : local;
}

std::string LocalSecondsText(std::int64_t local) {
  if (local < 0) return {};
  // `local` is not negative here, so division and remainder round down to whole days and the time
  // within the day.
  const std::int64_t secondOfDay = local % kSecondsPerDay;
  const std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::days{local / kSecondsPerDay - kDaysFrom1601To1970}}};
  char text[64];
  // For 19:15:42, secondOfDay is 69342: 69342 / 3600 gives 19, and 69342 / 60 = 1155, whose
  // remainder by 60 is 15.
  const int length = std::snprintf(
      text, sizeof text, "%4.4d/%2.2d/%2.2d %2.2d:%2.2d", static_cast<int>(date.year()),
      static_cast<int>(unsigned{date.month()}), static_cast<int>(unsigned{date.day()}),
      static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60));
  return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

void AppendHexEscape(std::string& out, const char* prefix, unsigned value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  out += kHex[(value >> 4) & 0xF];
  out += kHex[value & 0xF];
}

std::string JsonString(std::string_view text) {
  std::string out = "\"";
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  for (std::size_t i = 0; i < text.size();) {
    const unsigned char byte = bytes[i];
    switch (byte) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (byte < 0x20) {
          AppendHexEscape(out, "\\u00", byte);
        } else if (const std::size_t length = Utf8SequenceLength(bytes + i, text.size() - i);
                   length > 0) {
          out.append(text.substr(i, length));
          i += length;
          // `i` already stands after the sequence, so the increment below the switch must be
          // skipped.
          continue;
        } else {
          // ASCII was handled above, so the byte is 80 or higher. One byte is consumed, and the
          // next is tried as the start of a new sequence.
          AppendHexEscape(out, "\\udc", byte);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

std::string CsvField(std::string_view text) {
  // Most names need no quotes and are returned unchanged.
  if (text.find_first_of(",\"\r\n") == std::string_view::npos) return std::string(text);
  std::string out = "\"";
  for (const char c : text) {
    if (c == '"') out += '"';
    out += c;
  }
  out += '"';
  return out;
}

std::string FileTimeText(std::uint64_t fileTime, std::int64_t utcOffsetSeconds) {
  return LocalSecondsText(LocalSeconds(fileTime, utcOffsetSeconds));
}

std::int64_t CurrentUtcOffsetSeconds() {
  const std::time_t now = std::time(nullptr);
  struct tm local;
  // Without a local time the offset falls back to 0, so times are shown in UTC.
  if (::localtime_r(&now, &local) == nullptr) return 0;
  // Includes daylight saving time if it is in force now; the same offset then serves files from
  // any season.
  return local.tm_gmtoff;
}

const std::string& FileTimeTexts::Text(std::uint64_t fileTime) {
  const std::int64_t local = LocalSeconds(fileTime, utcOffset_);
  // Times without a text share -2, which differs from the -1 of a new object and from real
  // minutes, so text_ is made empty again after a valid time.
  const std::int64_t minute = local < 0 ? -2 : local / 60;
  // 10:15:03 and 10:15:42 fall in the same minute and share one text, since seconds are not
  // written.
  if (minute != minute_) {
    minute_ = minute;
    text_ = LocalSecondsText(local);
  }
  return text_;
}

}  // namespace zwil::results
