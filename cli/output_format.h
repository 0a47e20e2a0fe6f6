// How zwil-cli prints its groups: the plain form for people, and JSON and CSV for scripts.
#pragma once

#include <cstddef>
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

// Writes groups one after another in one output form.
class GroupWriter {
 public:
  // `details`: the plain form adds size and modification time to each path. `attributesRead`:
  // the records carry sizes and times (else JSON gives null and CSV an empty field).
  GroupWriter(std::ostream& out, OutputForm form, bool details, bool attributesRead);

  // Starts the output (the CSV header).
  void Begin();
  // Writes a group and flushes.
  void Write(const Group& group);
  // Writes one file, the first of a group when `startsGroup`; the text is gathered and goes
  // out in large pieces, the rest with Flush().
  void WriteFile(const DuplicatedFileInfo& record, bool startsGroup);
  void Flush();

 private:
  std::ostream& out_;
  OutputForm form_;
  bool details_;
  bool attributesRead_;
  std::size_t groupsWritten_ = 0;
  std::string number_;  // the current group's number as text
  std::string text_;
};

}  // namespace zwil::cli
