// The compact records: texts of any length back as they went in, the engine's fixed record
// made from them, removal.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <span>
#include <string>
#include <vector>

#include "record_texts.h"
#include "session_fixture.h"

namespace zwil::testing {
namespace {

TEST(ResultRecords, KeepsNamesAndDirectoriesOfAnyLength) {
  const std::string deep = "/" + std::string(5000, 'd');
  ResultRecords records;
  ResultFile file;
  for (int i = 0; i < 3000; ++i) {  // more text than one block holds
    const std::string name = "File" + std::to_string(i) + std::string(400, 'n');
    file.name = name;
    file.directory = i % 2 == 0 ? std::string_view(deep) : std::string_view("/short");
    file.set_number = static_cast<std::uint32_t>(i / 2 + 1);
    file.size = i;
    records.Append(file);
  }
  records.FinishLoading();
  ASSERT_EQ(records.size(), 3000u);
  for (std::size_t i : {std::size_t{0}, std::size_t{1}, std::size_t{2999}}) {
    EXPECT_EQ(records.Name(i), "File" + std::to_string(i) + std::string(400, 'n'));
    EXPECT_EQ(records.Directory(i), i % 2 == 0 ? deep : "/short");
    EXPECT_EQ(records.FoldedName(i), "file" + std::to_string(i) + std::string(400, 'n'));
    EXPECT_EQ(records.SetNumber(i), i / 2 + 1);
  }
  // Each directory is kept once: the texts are the names and two directories.
  EXPECT_LT(records.MemoryBytes(), 3000u * (404 + 64) + 2 * (1u << 20));
}

TEST(ResultRecords, FilesAppendedTogetherKeepTheirOwnDirectories) {
  // Directories in no order and mostly new while the index grows, appended in runs longer than
  // the index's look-ahead and one by one: both keep each file's directory, each stored once.
  std::vector<std::string> directories;
  for (int d = 0; d < 900; ++d) directories.push_back("/data/" + std::to_string(d * 37 % 900));
  std::vector<std::string> names;
  std::vector<ResultFile> files;
  for (int i = 0; i < 5000; ++i) names.push_back("n" + std::to_string(i));
  for (int i = 0; i < 5000; ++i) {
    ResultFile file;
    file.name = names[static_cast<std::size_t>(i)];
    file.directory = directories[static_cast<std::size_t>(i * 7919 % 900)];
    file.set_number = static_cast<std::uint32_t>(i / 2 + 1);
    files.push_back(file);
  }
  ResultRecords together;
  ResultRecords one_by_one;
  for (std::size_t first = 0; first < files.size(); first += 333) {
    together.Append(
        std::span(files).subspan(first, std::min<std::size_t>(333, files.size() - first)));
  }
  for (const ResultFile& file : files) one_by_one.Append(file);
  together.FinishLoading();
  one_by_one.FinishLoading();
  ASSERT_EQ(together.size(), files.size());
  for (std::size_t i = 0; i < files.size(); ++i) {
    ASSERT_EQ(together.Directory(i), files[i].directory) << i;
    ASSERT_EQ(together.Name(i), files[i].name) << i;
  }
  EXPECT_EQ(together.MemoryBytes(), one_by_one.MemoryBytes());
}

TEST(ResultRecords, TheEngineRecordHasTheFixedFieldsTheEngineWrites) {
  const std::string long_directory(300, 'd');
  const ResultRecords records =
      MakeRecords({{"/dir", "Read.Me", 1, 1536, 116444736000000000ULL + 600ULL * 10000000ULL},
                   {long_directory.c_str(), "b", 1, 5, 0}});
  const DuplicatedFileInfo first = records[0];
  EXPECT_STREQ(first.FileName, "Read.Me");
  EXPECT_STREQ(first.FoldedName, "read.me");
  EXPECT_STREQ(first.Directory, "/dir");
  EXPECT_STREQ(first.SizeText, "1.50 KB");
  EXPECT_STREQ(first.LastWriteTimeText, "1970/01/01 00:10");  // the records' offset is 0
  EXPECT_EQ(first.SizeLow, 1536u);
  // A directory that does not fit its field is left empty rather than cut.
  EXPECT_STREQ(records[1].Directory, "");
  const std::vector<DuplicatedFileInfo> all = records;
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(std::memcmp(&all[0], &first, sizeof first), 0);
}

TEST(ResultRecords, TimeTextsFollowTheOffsetAndTheCalendarsEnds) {
  const std::uint64_t unix_epoch = 116444736000000000ULL;
  const struct {
    std::uint64_t time;
    std::int64_t offset;
    const char* text;
  } cases[] = {
      {unix_epoch + 1715000000ULL * 10000000ULL, 9 * 3600, "2024/05/06 21:53"},
      {unix_epoch + 951782400ULL * 10000000ULL, 0, "2000/02/29 00:00"},
      {0, 0, "1601/01/01 00:00"},
      {0, -60, ""},
      {UINT64_MAX, 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FileTimeText(c.time, c.offset), c.text) << c.time;
}

TEST(ResultRecords, EraseClosesUpInOrder) {
  ResultRecords records =
      MakeRecords({{"/1", "a", 1}, {"/2", "a", 1}, {"/3", "b", 2}, {"/4", "b", 2}, {"/5", "c", 3}});
  records.Erase({3, 0, 3, 99});
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records.Directory(0), "/2");
  EXPECT_EQ(records.Directory(1), "/3");
  EXPECT_EQ(records.Directory(2), "/5");
}

}  // namespace
}  // namespace zwil::testing
