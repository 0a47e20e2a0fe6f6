#include "platform/trash.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "without_file_access_override.h"

// GLib 2.74's g_file_trash leaks the escaped path and the info file's text when it cannot move
// the file after writing that info file (AFileInADirectoryThatCannotChangeStays): the library's
// memory, not this program's. Only a slow walk of the allocation's stack reaches libgio, as GLib
// keeps no frame pointers. These hooks are read by the sanitizers alone.
extern "C" __attribute__((visibility("default"))) const char* __asan_default_options() {
  return "fast_unwind_on_malloc=0";
}
extern "C" __attribute__((visibility("default"))) const char* __lsan_default_suppressions() {
  return "leak:libgio-2.0.so\n";
}

namespace zwil::platform {
namespace {

namespace fs = std::filesystem;

// A private home whose data directory holds the trash. GLib reads $HOME and $XDG_DATA_HOME once
// per process, so the home is the same for every test of the program; each test empties the
// trash and gets a directory of files of its own. The files trashed lie under the home, on its
// file system: GIO then uses $XDG_DATA_HOME/Trash rather than a trash at the top of another file
// system.
class Trash : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    char pattern[] = "/tmp/zwil-trash-XXXXXX";
    ASSERT_NE(::mkdtemp(pattern), nullptr);
    home_ = pattern;
    ::setenv("HOME", home_.c_str(), 1);
    ::setenv("XDG_DATA_HOME", (home_ / "data").c_str(), 1);
  }
  static void TearDownTestSuite() { fs::remove_all(home_); }

  void SetUp() override {
    files_ = home_ / ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directory(files_);
  }
  void TearDown() override {
    fs::permissions(files_, fs::perms::owner_all);
    fs::remove_all(files_);
    fs::remove_all(home_ / "data");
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

  static inline fs::path home_;
  fs::path files_;
};

// What a desktop restoring a file reads from its info file: the lines of the "[Trash Info]"
// group, and in them the key Path, whose value is URL-escaped. Empty when the file does not
// have that shape (a line that is no key, a key twice, a bad escape).
std::optional<std::string> RestorePath(const std::string& info) {
  std::vector<std::string> lines;
  for (std::size_t start = 0; start < info.size();) {
    const std::size_t end = info.find('\n', start);
    if (end == std::string::npos) return std::nullopt;  // every line ends in a newline
    lines.push_back(info.substr(start, end - start));
    start = end + 1;
  }
  if (lines.empty() || lines[0] != "[Trash Info]") return std::nullopt;
  std::optional<std::string> path;
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) return std::nullopt;
    for (const char c : line) {
      if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7e)
        return std::nullopt;  // a key file line holds printable ASCII here
    }
    if (line.compare(0, equals, "Path") != 0) continue;
    if (path) return std::nullopt;
    std::string decoded;
    for (std::size_t c = equals + 1; c < line.size(); ++c) {
      if (line[c] != '%') {
        decoded += line[c];
        continue;
      }
      if (c + 2 >= line.size() || !std::isxdigit(static_cast<unsigned char>(line[c + 1])) ||
          !std::isxdigit(static_cast<unsigned char>(line[c + 2])))
        return std::nullopt;
      decoded += static_cast<char>(std::stoi(line.substr(c + 1, 2), nullptr, 16));
      c += 2;
    }
    path = decoded;
  }
  return path;
}

TEST_F(Trash, MovesTheFileWithAnInfoFileThatSaysWhereItCameFrom) {
  // Names a desktop would restore under another name if the path went in as it is: an escape
  // ("%41" reads as "A"), spaces, a tab, a line end, bytes that are not UTF-8.
  for (const std::string name : {"plain.txt", "日本 語.txt", "50%41 x.txt", "tab\there.txt",
                                 "line\nend.txt", "%", "bad\xff\xfe.txt", "ends in space "}) {
    SCOPED_TRACE(name);
    Write(name, "contents of " + name);
    ASSERT_TRUE(MoveFileToTrash(name.c_str(), files_.c_str()));
    EXPECT_FALSE(fs::exists(files_ / name));
    EXPECT_EQ(Read(home_ / "data/Trash/files" / name), "contents of " + name);
    const std::string info = Read(home_ / "data/Trash/info" / (name + ".trashinfo"));
    EXPECT_EQ(info.rfind("[Trash Info]\nPath=", 0), 0u) << info;
    EXPECT_NE(info.find("\nDeletionDate="), std::string::npos) << info;
    EXPECT_EQ(RestorePath(info), (files_ / name).string()) << info;
  }
  // The directory may be given with its final slash.
  Write("slash", "x");
  EXPECT_TRUE(MoveFileToTrash("slash", (files_.string() + "/").c_str()));
  EXPECT_FALSE(fs::exists(files_ / "slash"));
  EXPECT_EQ(RestorePath(Read(home_ / "data/Trash/info/slash.trashinfo")),
            (files_ / "slash").string());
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
  // No trash can be made: a file stands where the trash should be. Nothing may go anywhere
  // else, not into "files" under the current directory either.
  Write("kept", "kept");
  fs::create_directories(home_ / "data");
  std::ofstream(home_ / "data" / "Trash") << "x";
  const fs::path cwd = fs::current_path();
  fs::create_directory(files_ / "elsewhere");
  fs::current_path(files_ / "elsewhere");
  EXPECT_FALSE(MoveFileToTrash("kept", files_.c_str()));
  fs::current_path(cwd);
  EXPECT_EQ(Read(files_ / "kept"), "kept");
  EXPECT_TRUE(fs::is_empty(files_ / "elsewhere"));
  EXPECT_EQ(Read(home_ / "data" / "Trash"), "x");
}

TEST_F(Trash, ANameThatIsNotUtf8IsNeverTakenForAnother) {
  // Read as UTF-8, the byte ff becomes U+FFFD, whose UTF-8 form names the second file: trashing
  // the first must trash the first and leave the second.
  const std::string notUtf8 = "a\xff.txt";
  const std::string replaced = "a\xef\xbf\xbd.txt";
  Write(notUtf8, "not utf-8");
  Write(replaced, "replacement character");
  EXPECT_TRUE(MoveFileToTrash(notUtf8.c_str(), files_.c_str()));
  EXPECT_FALSE(fs::exists(files_ / notUtf8));
  EXPECT_EQ(Read(files_ / replaced), "replacement character");
  EXPECT_EQ(TrashNames("files"), std::vector<std::string>({notUtf8}));
  EXPECT_EQ(Read(home_ / "data/Trash/files" / notUtf8), "not utf-8");
}

}  // namespace
}  // namespace zwil::platform
