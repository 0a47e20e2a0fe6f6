#include "output_format.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

namespace zwil::cli {
namespace {

// Length of the valid UTF-8 sequence at the start of `bytes`, or 0 when there is none.
std::size_t Utf8SequenceLength(const unsigned char* bytes, std::size_t left) {
  const unsigned char lead = bytes[0];
  if (lead < 0x80) return 1;
  std::size_t length = 0;
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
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
    return 0;
  }
  if (left < length || bytes[1] < secondLow || bytes[1] > secondHigh) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (bytes[i] < 0x80 || bytes[i] > 0xBF) return 0;
  }
  return length;
}

void AppendHexEscape(std::string& out, const char* prefix, unsigned value) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += prefix;
  out += kHex[(value >> 4) & 0xF];
  out += kHex[value & 0xF];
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
  return local < 0 || local >= kEndSeconds ? -1 : local;
}

std::string LocalSecondsText(std::int64_t local) {
  if (local < 0) return {};
  const std::int64_t secondOfDay = local % kSecondsPerDay;
  const std::chrono::year_month_day date{
      std::chrono::sys_days{std::chrono::days{local / kSecondsPerDay - kDaysFrom1601To1970}}};
  char text[64];
  const int length = std::snprintf(
      text, sizeof text, "%4.4d/%2.2d/%2.2d %2.2d:%2.2d", static_cast<int>(date.year()),
      static_cast<int>(unsigned{date.month()}), static_cast<int>(unsigned{date.day()}),
      static_cast<int>(secondOfDay / 3600), static_cast<int>(secondOfDay / 60 % 60));
  return length > 0 ? std::string(text, static_cast<std::size_t>(length)) : std::string();
}

}  // namespace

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
          continue;
        } else {
          AppendHexEscape(out, "\\udc", byte);
        }
    }
    ++i;
  }
  out += '"';
  return out;
}

// Bytes that may need escaping: controls, DEL, the backslash, and the first byte of a UTF-8
// C1 control.
constexpr std::array<bool, 256> kMayNeedEscaping = [] {
  std::array<bool, 256> table{};
  for (int byte = 0; byte < 0x20; ++byte) table[byte] = true;
  table[0x7F] = table['\\'] = table[0xC2] = true;
  return table;
}();

// The index of the first byte from `i` on that may need escaping, or a point in the last 15
// bytes from which the caller looks byte by byte. Most paths hold no such byte, so they are
// scanned sixteen bytes at a time.
std::size_t SkipPlainBytes(const unsigned char* bytes, std::size_t i, std::size_t size) {
#if defined(__SSE2__)
  const __m128i lastControl = _mm_set1_epi8(0x1F);
  const __m128i del = _mm_set1_epi8(0x7F);
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i c1Lead = _mm_set1_epi8(static_cast<char>(0xC2));
  for (; i + 16 <= size; i += 16) {
    const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + i));
    const __m128i control = _mm_cmpeq_epi8(_mm_min_epu8(v, lastControl), v);
    const __m128i other =
        _mm_or_si128(_mm_cmpeq_epi8(v, del),
                     _mm_or_si128(_mm_cmpeq_epi8(v, backslash), _mm_cmpeq_epi8(v, c1Lead)));
    const int found = _mm_movemask_epi8(_mm_or_si128(control, other));
    if (found != 0) return i + static_cast<std::size_t>(__builtin_ctz(found));
  }
#endif
  return i;
}

void AppendEscaped(std::string& out, std::string_view text) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t copied = 0;  // bytes of `text` already in `out`
  for (std::size_t i = SkipPlainBytes(bytes, 0, text.size()); i < text.size(); ++i) {
    const unsigned char byte = bytes[i];
    if (!kMayNeedEscaping[byte]) continue;
    const bool c1 =
        byte == 0xC2 && i + 1 < text.size() && bytes[i + 1] >= 0x80 && bytes[i + 1] <= 0x9F;
    if (byte == 0xC2 && !c1) continue;
    out.append(text.substr(copied, i - copied));
    switch (byte) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        AppendHexEscape(out, "\\x", byte);
        if (c1) AppendHexEscape(out, "\\x", bytes[++i]);
    }
    copied = i + 1;
  }
  out.append(text.substr(copied));
}

std::string EscapedText(std::string_view text) {
  std::string out;
  AppendEscaped(out, text);
  return out;
}

std::string CsvField(std::string_view text) {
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
  if (::localtime_r(&now, &local) == nullptr) return 0;
  return local.tm_gmtoff;
}

GroupWriter::GroupWriter(std::ostream& out, OutputForm form, bool details, bool attributesRead,
                         std::int64_t utcOffsetSeconds)
    : out_(out),
      form_(form),
      details_(details),
      attributesRead_(attributesRead),
      utcOffset_(utcOffsetSeconds) {}

void GroupWriter::Begin() {
  if (form_ == OutputForm::Csv) out_ << "set,name,directory,size,modified\r\n";
}

void GroupWriter::Write(const Group& group) {
  for (const SetFile& file : group) WriteFile(file);
  Flush();
}

const std::string& GroupWriter::TimeText(std::uint64_t fileTime) {
  // Files of one set often share a minute: the text is made once for a run of them.
  const std::int64_t local = LocalSeconds(fileTime, utcOffset_);
  const std::int64_t minute = local < 0 ? -2 : local / 60;
  if (minute != timeMinute_) {
    timeMinute_ = minute;
    timeText_ = LocalSecondsText(local);
  }
  return timeText_;
}

void GroupWriter::Flush() {
  out_ << text_;
  text_.clear();
}

void GroupWriter::WriteFile(const SetFile& file) {
  if (!started_ || file.set != set_) {
    if (form_ == OutputForm::Plain && started_) text_ += '\n';
    if (form_ == OutputForm::Null && started_) text_ += '\0';
    started_ = true;
    set_ = file.set;
    number_ = std::to_string(file.set);
  }
  const std::string& number = number_;
  std::string& text = text_;
  const std::string_view name = file.name;
  const std::string_view directory = file.directory;
  const std::string size = std::to_string(static_cast<std::uint64_t>(file.size));
  switch (form_) {
    case OutputForm::Plain:
      // The path as FullPath() gives it, escaped and appended in place.
      AppendEscaped(text, directory);
      if (!directory.empty() && directory.back() != '/') text += '/';
      AppendEscaped(text, name);
      if (details_) {
        text += '\t';
        text += size;
        text += '\t';
        text += TimeText(file.lastWriteTime);
      }
      text += '\n';
      break;
    case OutputForm::Null:
      text += directory;
      if (!directory.empty() && directory.back() != '/') text += '/';
      text += name;
      text += '\0';
      break;
    case OutputForm::Json:
      text += "{\"set\":" + number + ",\"name\":" + JsonString(name) +
              ",\"directory\":" + JsonString(directory) +
              ",\"size\":" + (attributesRead_ ? size : "null") + ",\"modified\":" +
              (attributesRead_ ? JsonString(TimeText(file.lastWriteTime)) : "null") + "}\n";
      break;
    case OutputForm::Csv:
      text += number + "," + CsvField(name) + "," + CsvField(directory) + "," +
              (attributesRead_ ? size : "") + "," +
              (attributesRead_ ? CsvField(TimeText(file.lastWriteTime)) : "") + "\r\n";
      break;
  }
  // Large output goes out in pieces of about this size.
  if (text.size() >= 64 * 1024) Flush();
}

}  // namespace zwil::cli
