/*
 * Exports two fixed rows into a fresh temporary directory and compares the resulting bytes, the
 * returned error and the names left in the directory. Checking the names as well as the contents
 * shows that no temporary file stays behind, whether the export succeeds or fails.
 */
#include "core/results_export.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "without_file_access_override.h"

namespace zwil {
namespace {

namespace fs = std::filesystem;
using results::ResultRow;
using results::RowForm;

// 2024-04-01 10:15:42 UTC as a file time.
constexpr std::uint64_t kAprilFirst = 133564401420000000;

// The first name needs CSV quoting; the second holds a byte that is not valid UTF-8 and a newline,
// three bytes in all.
const std::vector<ResultRow> kRows = {
    {1, "a,b \"c\".txt", "/home/u/one", 3, kAprilFirst},
    {1, std::string_view("\xff\nx", 3), "/home/u/two", 3, kAprilFirst},
};
// Inner quotes are doubled, and the 0xff byte and the newline inside the name pass unchanged,
// while records end in CR LF. The time drops its seconds: 10:15:42 becomes 10:15.
constexpr std::string_view kCsv =
    "set,name,directory,size,modified\r\n"
    "1,\"a,b \"\"c\"\".txt\",/home/u/one,3,2024/04/01 10:15\r\n"
    "1,\"\xff\nx\",/home/u/two,3,2024/04/01 10:15\r\n";
// The byte 0xff becomes the lone surrogate 0xdc00 + 0xff = 0xdcff, so the original byte can still
// be told from the text.
constexpr std::string_view kJson =
    "{\"set\":1,\"name\":\"a,b \\\"c\\\".txt\",\"directory\":\"/home/u/one\",\"size\":3,"
    "\"modified\":\"2024/04/01 10:15\"}\n"
    "{\"set\":1,\"name\":\"\\udcff\\nx\",\"directory\":\"/home/u/two\",\"size\":3,"
    "\"modified\":\"2024/04/01 10:15\"}\n";

class ResultsExport : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zwil-export-XXXXXX";
    // mkdtemp() writes the final name into the array, so the pattern cannot be a constant.
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    // A test may have taken the write permission away, without which remove_all could not delete
    // the entries.
    fs::permissions(dir_, fs::perms::owner_all);
    fs::remove_all(dir_);
  }

  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The names in the directory, to show that nothing was left behind.
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir_)) names.push_back(entry.path().filename());
    return names;
  }

  fs::path dir_;
};

TEST_F(ResultsExport, WritesEachFormWholeAndReplacesAnOlderFile) {
  const fs::path file = dir_ / "results.txt";
  std::ofstream(file) << "an older, longer text that must not survive in the file";
  for (const auto& [form, text] :
       {std::pair{RowForm::Csv, kCsv}, std::pair{RowForm::Json, kJson}}) {
    EXPECT_FALSE(ExportResults(file, form, kRows, true, 0));
    EXPECT_EQ(Read(file), text);
    EXPECT_EQ(Names(), std::vector<std::string>{"results.txt"});
  }
}

TEST_F(ResultsExport, AFailureLeavesTheDirectoryAsItWas) {
  // A directory where the file should go: the temporary is written, the rename refused.
  fs::create_directory(dir_ / "taken");
  EXPECT_EQ(ExportResults(dir_ / "taken", RowForm::Csv, kRows, true, 0), std::errc::is_a_directory);
  EXPECT_EQ(Names(), std::vector<std::string>{"taken"});
  EXPECT_TRUE(fs::is_empty(dir_ / "taken"));

  EXPECT_EQ(ExportResults(dir_ / "missing" / "results.csv", RowForm::Csv, kRows, true, 0),
            std::errc::no_such_file_or_directory);
  EXPECT_EQ(Names(), std::vector<std::string>{"taken"});
}

TEST_F(ResultsExport, AnUnwritableDirectoryGivesAnErrorAndKeepsTheOldFile) {
  const fs::path file = dir_ / "results.csv";
  std::ofstream(file) << "old";
  // The old file itself stays readable and writable; only creating or renaming entries in the
  // directory is refused.
  fs::permissions(dir_, fs::perms::owner_read | fs::perms::owner_exec);
  testing::WithoutFileAccessOverride asAnyUser;
  // AT_EACCESS asks for the effective user, whose rights decide the export. A privileged user can
  // write despite the mode bits, and then the expected error would not occur.
  if (::faccessat(AT_FDCWD, dir_.c_str(), W_OK, AT_EACCESS) == 0)
    GTEST_SKIP() << "the directory stays writable";
  EXPECT_EQ(ExportResults(file, RowForm::Json, kRows, true, 0), std::errc::permission_denied);
  EXPECT_EQ(Read(file), "old");
  EXPECT_EQ(Names(), std::vector<std::string>{"results.csv"});
}

}  // namespace
}  // namespace zwil
