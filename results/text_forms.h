// The texts zwil-cli and the window both write for a file of the results: JSON strings, CSV
// fields and file times.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace zwil::results {

// `text` as a JSON string, quotes included. Valid UTF-8 is copied as it is; the quote, the
// backslash and control characters are escaped. Each byte that begins no valid UTF-8 sequence
// is written as \udcXX, XX being the byte (80-ff): a lone low surrogate, which no valid text
// yields, so a reader can restore the exact bytes of a file name (Python's "surrogateescape"
// error handler reads and writes names in this form).
std::string JsonString(std::string_view text);

// Appends `prefix` and `value` (below 256) as two lower-case hex digits: the escapes of bytes.
void AppendHexEscape(std::string& out, const char* prefix, unsigned value);

// `text` as one CSV field (RFC 4180): enclosed in quotes, its quotes doubled, when it holds a
// comma, a quote, CR or LF; otherwise as it is. Bytes pass unchanged.
std::string CsvField(std::string_view text);

// A file time (100-ns steps since 1601-01-01 UTC) shifted by `utcOffsetSeconds` as
// "YYYY/MM/DD hh:mm", the seconds dropped; empty when the shifted time falls before 1601 or
// after the year 30827. The engine's result records write their times the same way.
std::string FileTimeText(std::uint64_t fileTime, std::int64_t utcOffsetSeconds);

// The offset of local time from UTC in force now, in seconds.
std::int64_t CurrentUtcOffsetSeconds();

// FileTimeText with one offset for many files. Files listed together often share a minute:
// the text is made once for a run of them.
class FileTimeTexts {
 public:
  explicit FileTimeTexts(std::int64_t utcOffsetSeconds) : utcOffset_(utcOffsetSeconds) {}

  // The text of `fileTime`, valid until the next call.
  const std::string& Text(std::uint64_t fileTime);

 private:
  std::int64_t utcOffset_;
  std::int64_t minute_ = -1;  // the minute text_ shows, -1 for none yet
  std::string text_;
};

}  // namespace zwil::results
