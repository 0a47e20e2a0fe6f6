#include "line_format.h"

#include <gtest/gtest.h>

#include <ostream>

namespace scrivo {
namespace {

struct EscapeCase {
  const char* Name;
  std::string_view Text;
  TextEncoding Encoding;
  std::string_view Escaped;
};

void PrintTo(const EscapeCase& escapeCase, std::ostream* out) {
  *out << escapeCase.Name;
}

class EscapeTest : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(EscapeTest, KeepsTextOnOneLine) {
  std::string line = "> ";
  AppendEscaped(line, GetParam().Text, GetParam().Encoding);
  EXPECT_EQ(line, "> " + std::string(GetParam().Escaped));
}

constexpr auto kUtf8 = TextEncoding::kAsciiCompatible;
constexpr auto kSjis = TextEncoding::kShiftJis;

INSTANTIATE_TEST_SUITE_P(
    Cases, EscapeTest,
    ::testing::Values(
        EscapeCase{"Controls", "\n\r\t\x01\x1f\x7f", kUtf8, "\\n\\r\\t\\x01\\x1F\\x7F"},
        EscapeCase{"Backslash", "a\\b", kUtf8, "a\\\\b"},
        EscapeCase{"Utf8Unchanged", "表示 ソフト", kUtf8, "表示 ソフト"},
        // "表" and "ソ" in Shift_JIS end in 0x5C, which is no backslash there.
        EscapeCase{"SjisTrailBackslash", "\x95\x5c\x83\x5c", kSjis, "\x95\x5c\x83\x5c"},
        EscapeCase{"SjisBackslashAlone", "a\\b", kSjis, "a\\\\b"},
        EscapeCase{"SjisHalfWidthKana", "\xd2\xc6\xad\xb0", kSjis, "\xd2\xc6\xad\xb0"},
        // A lead byte with no trail byte after it is kept; the control after it still escaped.
        EscapeCase{"SjisLeadThenControl", "\x95\n", kSjis, "\x95\\n"},
        EscapeCase{"SjisLeadAtEnd", "ab\x95", kSjis, "ab\x95"},
        // The same bytes read as UTF-8 bytes: the backslash is escaped.
        EscapeCase{"SjisBytesInUtf8", "\x95\x5c", kUtf8, "\x95\\\\"}),
    [](const ::testing::TestParamInfo<EscapeCase>& info) { return info.param.Name; });

TEST(TimestampTest, IsZeroPaddedWithMilliseconds) {
  std::string line;
  AppendTimestamp(line, {2026, 12, 16, 15, 48, 47, 123});
  EXPECT_EQ(line, "2026/12/16 15:48:47.123");
  line.clear();
  AppendTimestamp(line, {987, 1, 2, 3, 4, 5, 6});
  EXPECT_EQ(line, "0987/01/02 03:04:05.006");
}

}  // namespace
}  // namespace scrivo
