// How zwil-cli prints its groups: the plain form for people, and JSON and CSV for scripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <string_view>

#include "command_line.h"
#include "duplicate_groups.h"
#include "row_forms.h"
#include "search_problem_texts.h"
#include "space_held.h"
#include "text_forms.h"

namespace zwil::cli {

// The texts the JSON and CSV forms share with the window's saved results.
using results::CsvField;
using results::CurrentUtcOffsetSeconds;
using results::FileTimeText;
using results::JsonString;
using results::ReadSearchProblems;
using results::SearchProblem;
using results::UnsearchedPlacesLine;

// `text` in the escaped form of the plain output, of messages and of the progress line: a
// backslash becomes \\, tab, line feed and carriage return become \t, \n and \r, every other byte
// below 0x20 and 0x7f become \xHH (two lower-case hex digits), and so do both bytes of a C1
// control character in UTF-8 (c2 80 to c2 9f), which some terminals obey as well. Everything
// else passes unchanged. Each backslash starts an escape, so the form can be read back to the
// exact bytes (printf '%b' does it).
std::string EscapedText(std::string_view text);
// The same, appended to `out`.
void AppendEscaped(std::string& out, std::string_view text);

// Writes the files of the sets one after another in one output form.
class GroupWriter {
 public:
  // `details`: the plain form adds size, modification time and number of names to each path.
  // `attributesRead`: the records carry sizes, times and numbers of names (else JSON gives null
  // and CSV an empty field). Times are written shifted by `utcOffsetSeconds`, one offset for
  // the whole output.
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
  std::ostream& out_;
  OutputForm form_;
  bool details_;
  bool started_ = false;   // a file was written
  std::uint32_t set_ = 0;  // the set of the file written last
  results::FileTimeTexts times_;
  results::RowWriter rows_;  // the JSON and CSV forms
  std::string text_;
};

// The --summary line: "3 sets, 7 files; keeping one file of each set would free 1,234,567
// bytes (1.17 MB)".
std::string SummaryLine(const results::SpaceHeld& held);

// A place the search could not look at, one line: what failed, the path escaped, and the
// system's text for the error when there is one ("cannot list directory: /a/b: Permission
// denied").
std::string DescribeSearchProblem(const SearchProblem& problem);

}  // namespace zwil::cli
