// The walk: which entries are files, which directories are entered, and which are not.
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "support/engine_fixture.h"

namespace zwil::testing {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;
using ::testing::UnorderedElementsAre;

using DirectoryWalk = EngineTest;

TEST_F(DirectoryWalk, RootWithTrailingSeparatorListsTheSameFiles) {
  tree_.File("root/x.txt");
  tree_.File("root/sub/x.txt");
  for (const std::string& root : {tree_.Path("root"), tree_.Path("root") + "/"}) {
    const auto records = RunSearch({.Roots = {root}});
    ASSERT_EQ(records.size(), 2u) << root;
    std::vector<std::string> directories = {records[0].Directory, records[1].Directory};
    std::sort(directories.begin(), directories.end());
    // The root's own files keep the root text exactly as given.
    EXPECT_THAT(directories, ElementsAre(root, tree_.Path("root/sub"))) << root;
    EXPECT_STREQ(CurrentProgress().SearchPath, (tree_.Path("root/sub") + "/*.*").c_str());
  }
}

TEST_F(DirectoryWalk, MissingRootShowsItsPatternAndCountsNothing) {
  const std::string missing = tree_.Path("missing");
  EXPECT_TRUE(RunSearch({.Roots = {missing}}).empty());
  EXPECT_STREQ(CurrentProgress().SearchPath, (missing + "/*.*").c_str());
  EXPECT_EQ(CurrentProgress().FileCount, 0u);
}

TEST_F(DirectoryWalk, HiddenFilesAndNamesWithoutExtensionAreFiles) {
  tree_.File("a/.hidden");
  tree_.File("b/.hidden");
  tree_.File("a/Makefile");
  tree_.File("b/makefile");
  const auto records = RunSearch({.Roots = {tree_.Path("a"), tree_.Path("b")}});
  EXPECT_EQ(records.size(), 4u);
  EXPECT_EQ(CurrentProgress().FileCount, 4u);
}

TEST_F(DirectoryWalk, JapaneseAndInvalidUtf8NamesAreGroupedByTheirBytes) {
  tree_.File("a/ファイル.TXT");
  tree_.File("b/ファイル.txt");
  tree_.File("a/ＡＢＣ.txt");  // full-width letters keep their case
  tree_.File("b/ａｂｃ.txt");
  tree_.File("a/bad\xff\xfeName");
  tree_.File("b/BAD\xff\xfename");
  const auto records = RunSearch({.Roots = {tree_.Path("a"), tree_.Path("b")}});
  std::vector<std::string> folded;
  for (const auto& record : records) folded.emplace_back(record.FoldedName);
  EXPECT_THAT(folded,
              ElementsAre("bad\xff\xfename", "bad\xff\xfename", "ファイル.txt", "ファイル.txt"));
}

TEST_F(DirectoryWalk, EachDirectoryIsWalkedOncePerSearch) {
  tree_.File("top/a.txt");
  tree_.File("top/inner/b.txt");
  tree_.Link("top/inner/loop", tree_.Path("top"));  // a link back up the tree
  tree_.File("outside/c.txt");
  tree_.Link("top/out", tree_.Path("outside"));  // a link out of the tree is followed
  const auto records =
      RunSearch({.Roots = {tree_.Path("top"), tree_.Path("top"), tree_.Path("top/inner")},
                 .Mode = ZWIL_MATCH_NAME});
  EXPECT_TRUE(records.empty()) << "a file was reported as its own duplicate";
  EXPECT_EQ(CurrentProgress().FileCount, 3u);
}

TEST_F(DirectoryWalk, OnlyRegularFilesAreTaken) {
  tree_.File("a/x.txt", "1");
  tree_.File("real/x.txt", "1");
  tree_.Link("b/x.txt", tree_.Path("real/x.txt"));  // link to a file: not a copy
  tree_.Link("b/dangling", tree_.Path("nowhere"));
  ASSERT_EQ(::mkfifo(tree_.Path("b/fifo").c_str(), 0600), 0);
  ASSERT_EQ(::mkfifo(tree_.Path("a/fifo").c_str(), 0600), 0);
  const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string socketPath = tree_.Path("b/socket");
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);

  const auto records = RunSearch(
      {.Roots = {tree_.Path("a"), tree_.Path("b")}, .Mode = ZWIL_MATCH_CONTENT, .Detail = 1});
  ::close(sock);
  EXPECT_TRUE(records.empty());
  EXPECT_EQ(CurrentProgress().FileCount, 1u);
}

TEST_F(DirectoryWalk, PathsBeyond260BytesAreNeverWalked) {
  // A directory whose path is 250 bytes: its listing pattern still fits (254 bytes), a short
  // name fits, a long one does not, and the pattern of a 259-byte subdirectory does not.
  std::string relative;
  while (tree_.Root().size() + 1 + relative.size() < 250 - 10) relative += "dddddddd/";
  relative += std::string(250 - tree_.Root().size() - 1 - relative.size(), 'e');
  const std::string deep = tree_.Directory(relative);
  ASSERT_EQ(deep.size(), 250u);
  tree_.File(relative + "/ok");
  tree_.File(relative + "/a-name-too-long");
  tree_.File(relative + "/subdir-x/hidden.txt");
  tree_.File("other/ok");

  const auto records = RunSearch({.Roots = {tree_.Root()}});
  EXPECT_THAT(Describe(records), UnorderedElementsAre(tree_.Path("other") + "|ok", deep + "|ok"));
  EXPECT_EQ(CurrentProgress().FileCount, 3u);  // the long name counts but takes no part
  const auto messages = DebugMessages();
  EXPECT_THAT(messages, Contains("zwilscan::File path too long, not taken"));
  EXPECT_THAT(messages, Contains("zwilscan::Directory path too long, not entered"));
}

}  // namespace
}  // namespace zwil::testing
