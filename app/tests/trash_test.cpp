#include "platform/trash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QByteArray>
#include <QFile>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "without_file_access_override.h"

namespace zwil::platform {
namespace {

namespace fs = std::filesystem;

// A private home whose data directory holds the trash. Qt reads $HOME and $XDG_DATA_HOME each
// time it looks for the trash, so every test gets a trash of its own. The files trashed lie
// under the same home, on its file system: Qt then uses $XDG_DATA_HOME/Trash rather than a
// trash at the top of another file system.
class Trash : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zwil-trash-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    home_ = pattern;
    files_ = home_ / "files";
    fs::create_directory(files_);
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  }
  void TearDown() override {
    fs::permissions(files_, fs::perms::owner_all);
    fs::remove_all(home_);
  }

  void Write(const std::string& name, const std::string& text) const {
    std::ofstream(files_ / name, std::ios::binary) << text;
  }
  static std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  // The names in a directory of the trash; none when it does not exist.
  std::vector<std::string> TrashNames(const char* part) const {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(home_ / "data" / "Trash" / part, error))
      names.push_back(entry.path().filename());
    return names;
  }

  fs::path home_;
  fs::path files_;
};

TEST_F(Trash, MovesTheFileWithAnInfoFileThatSaysWhereItCameFrom) {
  for (const std::string name : {"plain.txt", "日本 語.txt"}) {
    Write(name, "contents of " + name);
    ASSERT_TRUE(MoveFileToTrash(name.c_str(), files_.c_str())) << name;
    EXPECT_FALSE(fs::exists(files_ / name)) << name;
    EXPECT_EQ(Read(home_ / "data/Trash/files" / name), "contents of " + name);
    const std::string info = Read(home_ / "data/Trash/info" / (name + ".trashinfo"));
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos) << info;
    // The path is URL-escaped where the Qt version escapes it (Qt 6.4 writes it as it is).
    const auto pathStart = info.find("Path=") + 5;
    const QByteArray path = QByteArray::fromPercentEncoding(
        QByteArray::fromStdString(info.substr(pathStart, info.find('\n', pathStart) - pathStart)));
    EXPECT_EQ(path.toStdString(), (files_ / name).string());
  }
  // The directory may be given with its final slash.
  Write("slash", "x");
  EXPECT_TRUE(MoveFileToTrash("slash", (files_.string() + "/").c_str()));
  EXPECT_FALSE(fs::exists(files_ / "slash"));
}

TEST_F(Trash, RefusesWhatItCannotMoveAndLeavesEverythingWhereItWas) {
  Write("kept", "kept");
  fs::create_directory(files_ / "folder");
  EXPECT_FALSE(MoveFileToTrash("missing", files_.c_str()));
  EXPECT_FALSE(MoveFileToTrash("folder", files_.c_str()));
  EXPECT_FALSE(MoveFileToTrash("", files_.c_str()));
  EXPECT_FALSE(MoveFileToTrash(nullptr, files_.c_str()));
  EXPECT_FALSE(MoveFileToTrash("kept", nullptr));
  EXPECT_TRUE(fs::is_directory(files_ / "folder"));
  EXPECT_EQ(Read(files_ / "kept"), "kept");
  EXPECT_TRUE(TrashNames("files").empty());
  EXPECT_TRUE(TrashNames("info").empty());
}

TEST_F(Trash, AFileInADirectoryThatCannotChangeStays) {
  Write("locked", "locked");
  fs::permissions(files_, fs::perms::owner_read | fs::perms::owner_exec);
  testing::WithoutFileAccessOverride asAnyUser;
  if (::faccessat(AT_FDCWD, files_.c_str(), W_OK, AT_EACCESS) == 0)
    GTEST_SKIP() << "the directory stays writable";
  EXPECT_FALSE(MoveFileToTrash("locked", files_.c_str()));
  EXPECT_EQ(Read(files_ / "locked"), "locked");
  EXPECT_TRUE(TrashNames("files").empty());
  EXPECT_TRUE(TrashNames("info").empty());
}

TEST_F(Trash, WithoutATrashTheFileStays) {
  // The data directory cannot be made (a file stands where its parent should be). Qt, finding
  // no trash, would move the file into "files" under the current directory.
  Write("kept", "kept");
  std::ofstream(home_ / "plain-file") << "x";
  ::setenv("XDG_DATA_HOME", (home_ / "plain-file" / "data").c_str(), 1);
  const fs::path cwd = fs::current_path();
  fs::create_directory(home_ / "elsewhere");
  fs::current_path(home_ / "elsewhere");
  EXPECT_FALSE(MoveFileToTrash("kept", files_.c_str()));
  fs::current_path(cwd);
  EXPECT_EQ(Read(files_ / "kept"), "kept");
  EXPECT_TRUE(fs::is_empty(home_ / "elsewhere"));
}

TEST_F(Trash, ANameThatIsNotUtf8IsNeverTakenForAnother) {
  // Qt reads the byte ff as U+FFFD, whose UTF-8 form names the second file: trashing the first
  // must not trash the second.
  const std::string notUtf8 = "a\xff.txt";
  const std::string replaced = "a\xef\xbf\xbd.txt";
  Write(notUtf8, "not utf-8");
  Write(replaced, "replacement character");
  EXPECT_FALSE(MoveFileToTrash(notUtf8.c_str(), files_.c_str()));
  EXPECT_EQ(Read(files_ / notUtf8), "not utf-8");
  EXPECT_EQ(Read(files_ / replaced), "replacement character");
  EXPECT_TRUE(TrashNames("files").empty());
}

}  // namespace
}  // namespace zwil::platform
