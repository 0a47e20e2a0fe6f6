// How zwil-cli prints its groups: the plain form for people, and JSON and CSV for scripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "command_line.h"
#include "duplicate_groups.h"

namespace zwil::cli {

// `text` as a JSON string, quotes included. Valid UTF-8 is copied as it is; the quote, the
// backslash and control characters are escaped. Each byte that begins no valid UTF-8 sequence
// is written as \udcXX, XX being the byte (80-ff): a lone low surrogate, which no valid text
// yields, so a reader can restore the exact bytes of a file name (Python's "surrogateescape"
// error handler reads and writes names in this form).
std::string JsonString(std::string_view text);

// `text` in the escaped form of the plain output, of messages and of the progress line: a
// backslash becomes \\, tab, line feed and carriage return become \t, \n and \r, every other byte
// below 0x20 and 0x7f become \xHH (two lower-case hex digits), and so do both bytes of a C1
// control character in UTF-8 (c2 80 to c2 9f), which some terminals obey as well. Everything
// else passes unchanged. Each backslash starts an escape, so the form can be read back to the
// exact bytes (printf '%b' does it).
std::string EscapedText(std::string_view text);
// The same, appended to `out`.
void AppendEscaped(std::string& out, std::string_view text);

// `text` as one CSV field (RFC 4180): enclosed in quotes, its quotes doubled, when it holds a
// comma, a quote, CR or LF; otherwise as it is. Bytes pass unchanged.
std::string CsvField(std::string_view text);

// A file time (100-ns steps since 1601-01-01 UTC) shifted by `utcOffsetSeconds` as
// "YYYY/MM/DD hh:mm", the seconds dropped; empty when the shifted time falls before 1601 or
// after the year 30827. The engine's result records write their times the same way.
std::string FileTimeText(std::uint64_t fileTime, std::int64_t utcOffsetSeconds);

// The offset of local time from UTC in force now, in seconds.
std::int64_t CurrentUtcOffsetSeconds();

// Writes the files of the sets one after another in one output form.
class GroupWriter {
 public:
  // `details`: the plain form adds size and modification time to each path. `attributesRead`:
  // the records carry sizes and times (else JSON gives null and CSV an empty field). Times are
  // written shifted by `utcOffsetSeconds`, one offset for the whole output.
  GroupWriter(std::ostream& out, OutputForm form, bool details, bool attributesRead,
              std::int64_t utcOffsetSeconds);

  // Starts the output (the CSV header).
  void Begin();
  // Writes the files of a group and flushes.
  void Write(const Group& group);
  // Writes one file; a set number other than the last file's starts a group. The text is
  // gathered and goes out in large pieces, the rest with Flush().
  void WriteFile(const SetFile& file);
  void Flush();

 private:
  const std::string& TimeText(std::uint64_t fileTime);

  std::ostream& out_;
  OutputForm form_;
  bool details_;
  bool attributesRead_;
  std::int64_t utcOffset_;
  bool started_ = false;          // a file was written
  std::uint32_t set_ = 0;         // the set of the file written last
  std::string number_;            // set_ as text
  std::int64_t timeMinute_ = -1;  // the minute timeText_ shows, -1 for none yet
  std::string timeText_;
  std::string text_;
};

}  // namespace zwil::cli
