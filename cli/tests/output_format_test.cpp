/*
 * Checks the text in which sets, summaries and search problems are written out. The escaping
 * functions are tried on single strings, FileTimeText is held against the engine's own formatter,
 * and GroupWriter then puts whole groups through each output form. File names are treated as bytes
 * that may hold anything but are not necessarily text, hence the many control characters and
 * broken UTF-8 sequences. Strings with a NUL inside are built with an explicit length, as they
 * would otherwise end at the first one.
 */
#include "output_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

#include "file_time_text.h"

namespace zwil::cli {
namespace {

TEST(JsonString, EscapesQuotesControlsAndBytesThatAreNotUtf8) {
  // Some inputs are split into two literals because a hex escape takes in every hex digit that
  // follows: the "a" after \xad would become part of the number.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain.txt", "\"plain.txt\""},
      {"say \"hi\"\\now", "\"say \\\"hi\\\"\\\\now\""},
      {"a\nb\tc\rd\x01\x1f\x7f", "\"a\\nb\\tc\\rd\\u0001\\u001f\x7f\""},
      {"議事録,ｒｅａｄｍｅ😀.txt", "\"議事録,ｒｅａｄｍｅ😀.txt\""},  // valid UTF-8 is kept
      {"caf\xe9.txt", "\"caf\\udce9.txt\""},                         // Latin-1 byte
      {"\xff\xfe", "\"\\udcff\\udcfe\""},
      {"\xe8\xad", "\"\\udce8\\udcad\""},  // sequence cut short at the end
      {"\xe8\xad"
       "a",
       "\"\\udce8\\udcada\""},                                   // cut short before ASCII
      {"\xc0\xaf", "\"\\udcc0\\udcaf\""},                        // overlong '/'
      {"\xed\xa0\x80", "\"\\udced\\udca0\\udc80\""},             // encoded surrogate
      {"\xf4\x90\x80\x80", "\"\\udcf4\\udc90\\udc80\\udc80\""},  // above U+10FFFF
      {std::string("nul\0byte", 8), "\"nul\\u0000byte\""},
  };
  for (const auto& [text, json] : cases) EXPECT_EQ(JsonString(text), json) << text;
}

// Reads the escaped form back, as printf '%b' would.
std::string Unescaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // A backslash at the very end has nothing after it to escape and is copied as it is.
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    const char kind = text[++i];
    // Here i stands on the "x", so the two digits are at i + 1 and i + 2, and both must lie within
    // the text.
    if (kind == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      // Moves to the second digit; the loop's own step then goes past it.
      i += 2;
    } else {
      // Any other character after a backslash stands for itself, which turns a doubled backslash
      // back into one.
      out += kind == 't' ? '\t' : kind == 'n' ? '\n' : kind == 'r' ? '\r' : kind;
    }
  }
  return out;
}

TEST(EscapedText, EscapesWhatATerminalWouldObeyAndReadsBackExactly) {
  // The backslash is escaped too, or a name holding a backslash and an "n" would look the same as
  // one with a line break. The control characters U+0080 to U+009F are c2 80 to c2 9f in UTF-8, so
  // c2 is escaped only before such a byte: c2 a0 and a c2 at the end pass unchanged.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain name.txt", "plain name.txt"},
      {"y\n\nreport.doc", "y\\n\\nreport.doc"},
      {"tab\there\rcr", "tab\\there\\rcr"},
      {"a\\b", "a\\\\b"},
      {"\x1b]0;title\a", "\\x1b]0;title\\x07"},
      {std::string("nul\0\x01\x1f\x7f", 7), "nul\\x00\\x01\\x1f\\x7f"},
      {"\xc2\x9b"
       "31m",
       "\\xc2\\x9b31m"},                                             // CSI as a UTF-8 C1 control
      {"\xc2\x80\xc2\x9f\xc2\xa0", "\\xc2\\x80\\xc2\\x9f\xc2\xa0"},  // C1 ends at U+009F
      {"議事録 caf\xe9 \xc2", "議事録 caf\xe9 \xc2"},                // other bytes pass
      // Long plain runs before and between the bytes to escape, one across 16 bytes.
      {std::string(31, 'a') + "\n" + std::string(40, 'b'),
       std::string(31, 'a') + "\\n" + std::string(40, 'b')},
      {std::string(15, 'a') + "\xc2\x85" + std::string(20, 'c') + "\\",
       std::string(15, 'a') + "\\xc2\\x85" + std::string(20, 'c') + "\\\\"},
  };
  for (const auto& [text, escaped] : cases) {
    EXPECT_EQ(EscapedText(text), escaped) << text;
    EXPECT_EQ(Unescaped(EscapedText(text)), text) << text;
  }
  // Every byte, and every byte after C2, comes back as it was.
  std::string all;
  // Each round adds the byte, c2 and the byte again, so every value occurs once right after a c2,
  // 768 bytes in all.
  for (int byte = 0; byte < 256; ++byte)
    all += {static_cast<char>(byte), '\xc2', static_cast<char>(byte)};
  const std::string escaped = EscapedText(all);
  EXPECT_EQ(Unescaped(escaped), all);
  // Reading back correctly does not show that everything was escaped, so the output is also
  // searched for control bytes that were left raw.
  for (std::size_t i = 0; i < escaped.size(); ++i) {
    const auto byte = static_cast<unsigned char>(escaped[i]);
    EXPECT_TRUE(byte >= 0x20 && byte != 0x7f) << i;
    // A c2 may stand in the output, but not before 80 to 9f, where the two would form a control
    // character.
    if (byte == 0xc2 && i + 1 < escaped.size()) {
      EXPECT_FALSE(static_cast<unsigned char>(escaped[i + 1]) < 0xa0 &&
                   static_cast<unsigned char>(escaped[i + 1]) >= 0x80)
          << i;
    }
  }
}

TEST(CsvField, QuotesOnlyWhatRfc4180Requires) {
  // A comma, a quote, a carriage return or a line feed puts the field in quotes, and quotes inside
  // are doubled. Line breaks stay raw within the quotes, so one CSV record can span several lines.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"plain name.txt", "plain name.txt"},
      {"a,b", "\"a,b\""},
      {"say \"hi\"", "\"say \"\"hi\"\"\""},
      {"two\nlines", "\"two\nlines\""},
      {"cr\rhere", "\"cr\rhere\""},
      {"caf\xe9 \xff", "caf\xe9 \xff"},  // bytes pass unchanged
      {"", ""},
  };
  for (const auto& [text, csv] : cases) EXPECT_EQ(CsvField(text), csv) << text;
}

// The file time of a second since 1970-01-01 UTC.
std::uint64_t FileTime(std::int64_t unixSeconds) {
  // File times count steps of 100 nanoseconds from 1601-01-01, which lies 11,644,473,600 seconds
  // before 1970. The sum is made while still signed, so seconds before 1970 work as long as they
  // do not reach back past 1601.
  return static_cast<std::uint64_t>(unixSeconds + 11'644'473'600) * 10'000'000u;
}

TEST(FileTimeText, WritesTimesAsTheEnginesRecordsDo) {
  // 30828-01-01 00:00 UTC, the first time without a text.
  constexpr std::uint64_t kEnd = 9'223'149'888'000'000'000u;
  // The offset is in seconds and is added to the UTC time before the text is made. 1715000000 is
  // 12:53:20 UTC, so nine hours more give 21:53, and five and a half less give 07:23. An offset of
  // -1 at second 0 already gives the last minute of 1969.
  const struct {
    std::uint64_t time;
    std::int64_t offset;
    const char* text;  // nullptr: as the engine gives it
  } cases[] = {
      {FileTime(1715000000), 0, "2024/05/06 12:53"},
      {FileTime(1715000000) + 9'999'999, 0, "2024/05/06 12:53"},  // seconds dropped
      {FileTime(1715000000), 9 * 3600, "2024/05/06 21:53"},
      {FileTime(1715000000), -(5 * 3600 + 30 * 60), "2024/05/06 07:23"},
      {FileTime(951782400), 0, "2000/02/29 00:00"},
      {FileTime(0), -1, "1969/12/31 23:59"},
      {0, 0, "1601/01/01 00:00"},
      {0, -60, ""},  // before 1601
      {0, 3600, "1601/01/01 01:00"},
      {kEnd - 1, 0, "30827/12/31 23:59"},
      {kEnd, 0, ""},  // after the year 30827
      {UINT64_MAX, 0, ""},
      {UINT64_MAX, INT64_MAX, ""},
      {0, INT64_MIN, ""},
      {FileTime(1715000000), 1, nullptr},
      {FileTime(-11'644'473'600 + 1), 3599, nullptr},
  };
  for (const auto& c : cases) {
    // The longest text here, "30827/12/31 23:59", takes 17 characters and a NUL.
    char engine[20];
    zwil::FormatFileTime(c.time, c.offset, engine);
    const std::string text = FileTimeText(c.time, c.offset);
    EXPECT_EQ(text, engine) << c.time << " " << c.offset;
    // The fixed texts catch a mistake that both formatters might share, which comparing them with
    // each other cannot show.
    if (c.text != nullptr) {
      EXPECT_EQ(text, c.text) << c.time << " " << c.offset;
    }
  }
  // The last minute with a text, and the first without.
  for (const std::int64_t offset : {std::int64_t{0}, std::int64_t{-3600}, std::int64_t{7200}}) {
    // The range reaches 20,000 seconds to either side of kEnd, enough to hold the limit as shifted
    // by each offset, at most two hours. The step of about 778 seconds is no whole number of
    // minutes, so the times fall on differing seconds.
    for (std::uint64_t time = kEnd - 200'000'000'000u; time < kEnd + 200'000'000'000u;
         time += 7'777'777'777u) {
      char engine[20];
      zwil::FormatFileTime(time, offset, engine);
      EXPECT_EQ(FileTimeText(time, offset), engine) << time << " " << offset;
    }
  }
}

SetFile File(std::uint32_t set, const char* directory, const char* name, std::int64_t size,
             std::uint64_t lastWriteTime, std::uint32_t linkCount = 1) {
  // The parameters give the directory first, but the fields start with the name. Both are strings,
  // so a mix-up would still compile.
  return {set, name, directory, size, lastWriteTime, linkCount};
}

TEST(GroupWriter, NumbersGroupsInEveryForm) {
  // Set numbers as the engine gives them; a time before 1601 has no text.
  const Group first = {File(4, "/a", "x,1", 3, FileTime(1714979280), 2),
                       File(4, "/b", "X,1", 3, FileTime(1714979340 + 59))};
  const Group second = {File(5, "/c", "y", 0, 0), File(5, "/d", "y", 0, 0)};
  // Every call builds a new writer and stream, so no numbering or separator carries over from one
  // form to the next.
  const auto written = [&](OutputForm form, bool details, bool attributesRead) {
    std::ostringstream out;
    GroupWriter writer(out, form, details, attributesRead, -3600);
    writer.Begin();
    writer.Write(first);
    writer.Write(second);
    return out.str();
  };
  // The blank line stands between groups only; none follows the last.
  EXPECT_EQ(written(OutputForm::Plain, false, false), "/a/x,1\n/b/X,1\n\n/c/y\n/d/y\n");
  EXPECT_EQ(written(OutputForm::Plain, true, true),
            "/a/x,1\t3\t2024/05/06 06:08\t2\n/b/X,1\t3\t2024/05/06 06:09\t1\n\n"
            "/c/y\t0\t\t1\n/d/y\t0\t\t1\n");
  EXPECT_EQ(written(OutputForm::Json, false, true),
            "{\"set\":4,\"name\":\"x,1\",\"directory\":\"/a\",\"size\":3,"
            "\"modified\":\"2024/05/06 06:08\",\"links\":2}\n"
            "{\"set\":4,\"name\":\"X,1\",\"directory\":\"/b\",\"size\":3,"
            "\"modified\":\"2024/05/06 06:09\",\"links\":1}\n"
            "{\"set\":5,\"name\":\"y\",\"directory\":\"/c\",\"size\":0,\"modified\":\"\","
            "\"links\":1}\n"
            "{\"set\":5,\"name\":\"y\",\"directory\":\"/d\",\"size\":0,\"modified\":\"\","
            "\"links\":1}\n");
  // Without attributes the size, time and number of names are unknown, not zero.
  const std::string json = written(OutputForm::Json, false, false);
  // Null marks a value that was not read, while the empty "modified" above is a time that was read
  // but has no text.
  EXPECT_NE(json.find("{\"set\":5,\"name\":\"y\",\"directory\":\"/c\",\"size\":null,"
                      "\"modified\":null,\"links\":null}\n"),
            std::string::npos)
      << json;
  // The header comes once for the whole output, not for each group, and every line ends in CR LF.
  EXPECT_EQ(written(OutputForm::Csv, false, true),
            "set,name,directory,size,modified,links\r\n"
            "4,\"x,1\",/a,3,2024/05/06 06:08,2\r\n"
            "4,\"X,1\",/b,3,2024/05/06 06:09,1\r\n"
            "5,y,/c,0,,1\r\n"
            "5,y,/d,0,,1\r\n");
  // A NUL after each path and an empty field between groups; nothing escaped.
  EXPECT_EQ(written(OutputForm::Null, false, false),
            std::string("/a/x,1\0/b/X,1\0\0/c/y\0/d/y\0", 25));
  // Values that were not read leave their fields empty, but the commas stay, so each line keeps
  // six columns.
  EXPECT_EQ(written(OutputForm::Csv, false, false),
            "set,name,directory,size,modified,links\r\n4,\"x,1\",/a,,,\r\n4,\"X,1\",/b,,,\r\n"
            "5,y,/c,,,\r\n5,y,/d,,,\r\n");
}

TEST(SummaryLine, CountsSetsFilesAndTheBytesFreedExactlyAndShort) {
  EXPECT_EQ(SummaryLine({0, 0, 0}),
            "0 sets, 0 files; keeping one file of each set would free 0 bytes");
  EXPECT_EQ(SummaryLine({1, 2, 1}),
            "1 set, 2 files; keeping one file of each set would free 1 byte");
  // 1,234,567 / 1,048,576 is 1.177, so the short form is cut after two digits and not rounded to
  // 1.18. Amounts of 0 and 1 byte have no short form.
  EXPECT_EQ(SummaryLine({3, 7, 1234567}),
            "3 sets, 7 files; keeping one file of each set would free 1,234,567 bytes (1.17 MB)");
}

TEST(GroupWriter, NamesCannotForgeLinesOrGroupsInThePlainForm) {
  // A name with two line breaks in two directories would otherwise print a blank line, as if a
  // group ended, and a bare "report.doc" line.
  const Group group = {File(1, "/a", "y\n\nreport.doc", 1, 0),
                       File(1, "/b\\c\t", "y\n\nreport.doc", 1, 0)};
  std::ostringstream plain;
  // The directory is escaped like the name: its backslash is doubled and its tab written as \t, so
  // a raw tab still marks the next column.
  GroupWriter(plain, OutputForm::Plain, true, true, 0).Write(group);
  EXPECT_EQ(plain.str(),
            "/a/y\\n\\nreport.doc\t1\t1601/01/01 00:00\t1\n"
            "/b\\\\c\\t/y\\n\\nreport.doc\t1\t1601/01/01 00:00\t1\n");
  std::ostringstream null;
  // Nothing needs escaping in this form, since a path cannot contain a NUL. The two entries take
  // 17 and 20 bytes with their NULs, 37 together.
  GroupWriter(null, OutputForm::Null, false, false, 0).Write(group);
  EXPECT_EQ(null.str(), std::string("/a/y\n\nreport.doc\0/b\\c\t/y\n\nreport.doc\0", 37));
}

TEST(DescribeSearchProblem, SaysWhatFailedWhereAndWhy) {
  // Each problem holds its kind, an errno value and the path. With an errno of 0 the line ends
  // without a system message, and a kind that is not known is given by its number.
  const std::vector<std::pair<SearchProblem, std::string>> cases = {
      {{ZWIL_PROBLEM_OPEN_DIRECTORY, EACCES, "/a/b"},
       "cannot list directory: /a/b: Permission denied"},
      {{ZWIL_PROBLEM_READ_DIRECTORY, EIO, "/a"},
       "directory listing broke off: /a: Input/output error"},
      {{ZWIL_PROBLEM_PATH_TOO_LONG, 0, "/deep/x"},
       "nested too deep (2048 directories at most), not searched: /deep/x"},
      {{ZWIL_PROBLEM_READ_ATTRIBUTES, ENOENT, "/a/f"},
       "cannot read size and times: /a/f: No such file or directory"},
      {{ZWIL_PROBLEM_READ_CONTENTS, EIO, "/a/f"}, "cannot read contents: /a/f: Input/output error"},
      {{ZWIL_PROBLEM_FILE_CHANGED, 0, "/a/f"}, "file changed while it was read: /a/f"},
      {{99, 0, "/a/f"}, "problem of kind 99: /a/f"},
      // One line each, whatever the path holds.
      {{ZWIL_PROBLEM_OPEN_DIRECTORY, EACCES, "/a/x\n\x1b[2Jy"},
       "cannot list directory: /a/x\\n\\x1b[2Jy: Permission denied"},
  };
  for (const auto& [problem, text] : cases) EXPECT_EQ(DescribeSearchProblem(problem), text);
  EXPECT_EQ(UnsearchedPlacesLine(1), "1 place could not be searched");
  EXPECT_EQ(UnsearchedPlacesLine(3), "3 places could not be searched");
}

}  // namespace
}  // namespace zwil::cli
