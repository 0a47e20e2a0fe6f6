/*
 * Passes small tables of rows through RowWriter and compares the whole output byte by byte, header
 * and line ends included. The Write helper builds a new writer for each call, so no state carries
 * over between expectations. The tests vary three things: the form (CSV or JSON lines), whether
 * sizes and times were read, and whether the number of links is written.
 */
#include "row_forms.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zwil::results {
namespace {

// 2024-04-01 10:15:42 UTC as a file time.
constexpr std::uint64_t kAprilFirst = 133564401420000000;

// Names that break a naive writer: a comma, a quote, a line break, a byte that is not UTF-8,
// a backslash, and a set number that changes in the middle.
const std::vector<ResultRow> kAwkwardRows = {
    {1, "a,b.txt", "/home/u/one", 3, kAprilFirst},
    {1, "say \"hi\".txt", "/home/u/two", 3, kAprilFirst},
    {2, "two\nlines", "C:\\odd\\dir", 1024, 0},
    {2, std::string_view("\xff\xfe.bin", 6), "/home/\xe6\x97\xa5\xe6\x9c\xac", 0, kAprilFirst},
};

// The fixed offset of nine hours keeps the expected times independent of the machine's time zone:
// 10:15 UTC comes out as 19:15. The header is put first for both forms, and since the expected
// JSON starts with its first row, Header() must be empty there.
std::string Write(RowForm form, bool attributesRead, const std::vector<ResultRow>& rows,
                  bool linkCounts = false) {
  RowWriter writer(form, attributesRead, 9 * 3600, linkCounts);
  std::string out(writer.Header());
  for (const ResultRow& row : rows) writer.Append(out, row);
  return out;
}

// The comma, the quote and the line break cause quoting; the backslash and the bytes that are not
// UTF-8 do not. A file time of 0 counts as a real time when attributes were read: 1601-01-01 00:00
// plus nine hours.
TEST(RowWriter, WritesCsvFieldsQuotedOnlyWhereRfc4180AsksAndBytesUnchanged) {
  EXPECT_EQ(Write(RowForm::Csv, true, kAwkwardRows),
            "set,name,directory,size,modified\r\n"
            "1,\"a,b.txt\",/home/u/one,3,2024/04/01 19:15\r\n"
            "1,\"say \"\"hi\"\".txt\",/home/u/two,3,2024/04/01 19:15\r\n"
            "2,\"two\nlines\",C:\\odd\\dir,1024,1601/01/01 09:00\r\n"
            "2,\xff\xfe.bin,/home/\xe6\x97\xa5\xe6\x9c\xac,0,2024/04/01 19:15\r\n");
}

TEST(RowWriter, WritesJsonLinesWithEveryByteRecoverable) {
  EXPECT_EQ(Write(RowForm::Json, true, kAwkwardRows),
            "{\"set\":1,\"name\":\"a,b.txt\",\"directory\":\"/home/u/one\",\"size\":3,"
            "\"modified\":\"2024/04/01 19:15\"}\n"
            "{\"set\":1,\"name\":\"say \\\"hi\\\".txt\",\"directory\":\"/home/u/two\",\"size\":3,"
            "\"modified\":\"2024/04/01 19:15\"}\n"
            "{\"set\":2,\"name\":\"two\\nlines\",\"directory\":\"C:\\\\odd\\\\dir\",\"size\":1024,"
            "\"modified\":\"1601/01/01 09:00\"}\n"
            "{\"set\":2,\"name\":\"\\udcff\\udcfe.bin\",\"directory\":\"/home/\xe6\x97\xa5\xe6\x9c"
            "\xac\",\"size\":0,\"modified\":\"2024/04/01 19:15\"}\n");
}

// The row holds 0 for both size and time, which could pass for real values, so the attributesRead
// flag decides: empty fields in CSV, null in JSON.
TEST(RowWriter, LeavesOutSizesAndTimesASearchDidNotRead) {
  const std::vector<ResultRow> rows = {{7, "x", "/d", 0, 0}};
  EXPECT_EQ(Write(RowForm::Csv, false, rows), "set,name,directory,size,modified\r\n7,x,/d,,\r\n");
  EXPECT_EQ(Write(RowForm::Json, false, rows),
            "{\"set\":7,\"name\":\"x\",\"directory\":\"/d\",\"size\":null,\"modified\":null}\n");
}

// The last value of each row, 3 and 1, is its number of links. Both rows carry it in all cases,
// and only the linkCounts argument decides whether a column appears.
TEST(RowWriter, AddsTheNumberOfNamesLastOnlyWhereAsked) {
  const std::vector<ResultRow> rows = {{2, "a,b", "/d", 5, kAprilFirst, 3},
                                       {2, "c", "/e", 5, kAprilFirst, 1}};
  EXPECT_EQ(Write(RowForm::Csv, true, rows, true),
            "set,name,directory,size,modified,links\r\n"
            "2,\"a,b\",/d,5,2024/04/01 19:15,3\r\n"
            "2,c,/e,5,2024/04/01 19:15,1\r\n");
  EXPECT_EQ(Write(RowForm::Json, true, rows, true),
            "{\"set\":2,\"name\":\"a,b\",\"directory\":\"/d\",\"size\":5,"
            "\"modified\":\"2024/04/01 19:15\",\"links\":3}\n"
            "{\"set\":2,\"name\":\"c\",\"directory\":\"/e\",\"size\":5,"
            "\"modified\":\"2024/04/01 19:15\",\"links\":1}\n");
  // Not read: unknown like the size, not 0.
  EXPECT_EQ(Write(RowForm::Csv, false, {rows[0]}, true),
            "set,name,directory,size,modified,links\r\n2,\"a,b\",/d,,,\r\n");
  EXPECT_EQ(Write(RowForm::Json, false, {rows[0]}, true),
            "{\"set\":2,\"name\":\"a,b\",\"directory\":\"/d\",\"size\":null,"
            "\"modified\":null,\"links\":null}\n");
  // Not asked for (the window's saved results): the five fields as ever.
  EXPECT_EQ(Write(RowForm::Csv, true, {rows[0]}),
            "set,name,directory,size,modified\r\n2,\"a,b\",/d,5,2024/04/01 19:15\r\n");
}

}  // namespace
}  // namespace zwil::results
