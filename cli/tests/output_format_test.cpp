#include "output_format.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>

namespace zwil::cli {
namespace {

TEST(JsonString, EscapesQuotesControlsAndBytesThatAreNotUtf8) {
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

TEST(CsvField, QuotesOnlyWhatRfc4180Requires) {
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

DuplicatedFileInfo Record(const char* directory, const char* name, std::uint32_t size,
                          const char* modified) {
  DuplicatedFileInfo record{};
  std::strncpy(record.Directory, directory, sizeof record.Directory - 1);
  std::strncpy(record.FileName, name, sizeof record.FileName - 1);
  std::strncpy(record.LastWriteTimeText, modified, sizeof record.LastWriteTimeText - 1);
  record.SizeLow = size;
  return record;
}

TEST(GroupWriter, NumbersGroupsInEveryForm) {
  const Group first = {Record("/a", "x,1", 3, "2024/05/06 07:08"),
                       Record("/b", "X,1", 3, "2024/05/06 07:09")};
  const Group second = {Record("/c", "y", 0, ""), Record("/d", "y", 0, "")};
  const auto written = [&](OutputForm form, bool details, bool attributesRead) {
    std::ostringstream out;
    GroupWriter writer(out, form, details, attributesRead);
    writer.Begin();
    writer.Write(first);
    writer.Write(second);
    return out.str();
  };
  EXPECT_EQ(written(OutputForm::Plain, false, false), "/a/x,1\n/b/X,1\n\n/c/y\n/d/y\n");
  EXPECT_EQ(written(OutputForm::Plain, true, true),
            "/a/x,1\t3\t2024/05/06 07:08\n/b/X,1\t3\t2024/05/06 07:09\n\n/c/y\t0\t\n/d/y\t0\t\n");
  EXPECT_EQ(written(OutputForm::Json, false, true),
            "{\"group\":1,\"name\":\"x,1\",\"directory\":\"/a\",\"size\":3,"
            "\"modified\":\"2024/05/06 07:08\"}\n"
            "{\"group\":1,\"name\":\"X,1\",\"directory\":\"/b\",\"size\":3,"
            "\"modified\":\"2024/05/06 07:09\"}\n"
            "{\"group\":2,\"name\":\"y\",\"directory\":\"/c\",\"size\":0,\"modified\":\"\"}\n"
            "{\"group\":2,\"name\":\"y\",\"directory\":\"/d\",\"size\":0,\"modified\":\"\"}\n");
  // Without attributes the size and time are unknown, not zero.
  const std::string json = written(OutputForm::Json, false, false);
  EXPECT_NE(json.find("{\"group\":2,\"name\":\"y\",\"directory\":\"/c\",\"size\":null,"
                      "\"modified\":null}\n"),
            std::string::npos)
      << json;
  EXPECT_EQ(written(OutputForm::Csv, false, true),
            "group,name,directory,size,modified\r\n"
            "1,\"x,1\",/a,3,2024/05/06 07:08\r\n"
            "1,\"X,1\",/b,3,2024/05/06 07:09\r\n"
            "2,y,/c,0,\r\n"
            "2,y,/d,0,\r\n");
  EXPECT_EQ(written(OutputForm::Csv, false, false),
            "group,name,directory,size,modified\r\n1,\"x,1\",/a,,\r\n1,\"X,1\",/b,,\r\n"
            "2,y,/c,,\r\n2,y,/d,,\r\n");
}

}  // namespace
}  // namespace zwil::cli
