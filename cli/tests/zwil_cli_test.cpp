// zwil-cli as a user runs it: output, exit status, errors and Ctrl-C.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_tree.h"

namespace {

using zwil::testing::TempTree;

struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
};

std::string ReadAll(const std::string& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Runs zwil-cli with `arguments`; sends SIGINT after `interruptAfter` when given.
Outcome RunCli(const TempTree& tree, const std::vector<std::string>& arguments,
               std::chrono::milliseconds interruptAfter = std::chrono::milliseconds(0)) {
  const std::string outPath = tree.Root() + "/../" + std::to_string(::getpid()) + ".out";
  const std::string errPath = outPath + ".err";
  const pid_t child = ::fork();
  if (child == 0) {
    std::freopen(outPath.c_str(), "w", stdout);
    std::freopen(errPath.c_str(), "w", stderr);
    std::vector<char*> argv{const_cast<char*>(ZWIL_CLI_PATH)};
    for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    ::execv(ZWIL_CLI_PATH, argv.data());
    ::_exit(127);
  }
  if (interruptAfter.count() > 0) {
    std::this_thread::sleep_for(interruptAfter);
    ::kill(child, SIGINT);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  Outcome outcome{WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status),
                  ReadAll(outPath), ReadAll(errPath)};
  ::unlink(outPath.c_str());
  ::unlink(errPath.c_str());
  return outcome;
}

TEST(ZwilCli, PrintsOneLinePerFileAndABlankLineBetweenGroups) {
  TempTree tree;
  tree.File("a/Notes.txt", "one");
  tree.File("b/notes.TXT", "two");
  tree.File("a/pic.jpg", "x");
  tree.File("b/pic.jpg", "x");
  tree.File("b/alone", "");
  const Outcome outcome = RunCli(tree, {tree.Path("a"), tree.Path("b")});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, tree.Path("a/Notes.txt") + "\n" + tree.Path("b/notes.TXT") + "\n\n" +
                             tree.Path("a/pic.jpg") + "\n" + tree.Path("b/pic.jpg") + "\n");
  EXPECT_EQ(outcome.err, "");
}

TEST(ZwilCli, ContentCriterionPrintsOnlyByteIdenticalGroupsWithDetails) {
  TempTree tree;
  tree.File("1/f.bin", "AAAA");
  tree.File("2/f.bin", "BBBB");
  tree.File("3/f.bin", "AAAA");
  tree.File("4/f.bin", "BBBB");
  tree.File("5/f.bin", "CCC");
  const Outcome outcome =
      RunCli(tree, {"--match", "content", "--details", tree.Path("1"), tree.Path("2"),
                    tree.Path("3"), tree.Path("4"), tree.Path("5")});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> lines;
  std::istringstream text(outcome.out);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 5u) << outcome.out;
  EXPECT_EQ(lines[2], "");
  // Two sets of one name and size, each byte-identical: 1 and 3, 2 and 4 (in checksum order).
  const std::string first = lines[0].substr(0, lines[0].find('\t'));
  const std::string partner =
      first == tree.Path("1/f.bin") ? tree.Path("3/f.bin") : tree.Path("4/f.bin");
  EXPECT_EQ(lines[1].substr(0, lines[1].find('\t')), partner);
  EXPECT_NE(lines[0].find("\t4\t"), std::string::npos) << lines[0];  // size, then time
}

TEST(ZwilCli, JsonAndCsvCarryAwkwardNamesWhole) {
  // A quote, a comma, a line break and a byte that is not UTF-8, in one name.
  const std::string name = "say \"hi\",\ncaf\xe9";
  TempTree tree;
  tree.File("a/" + name, "12345");
  tree.File("b/" + name, "12345");
  Outcome outcome = RunCli(tree, {"--match", "size", "--json", "--quiet", tree.Root()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  const std::string jsonName = "\"say \\\"hi\\\",\\ncaf\\udce9\"";
  const std::string prefix = "{\"group\":1,\"name\":" + jsonName + ",\"directory\":";
  // The two files come in the order the directory listing gave them.
  std::vector<std::string> lines;
  std::istringstream text(outcome.out);
  for (std::string line; std::getline(text, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u) << outcome.out;
  std::sort(lines.begin(), lines.end());
  for (std::size_t i = 0; i < 2; ++i) {
    EXPECT_EQ(lines[i].substr(0, prefix.size()), prefix);
    EXPECT_NE(
        lines[i].find("\"" + tree.Path(i == 0 ? "a" : "b") + "\",\"size\":5,\"modified\":\"20"),
        std::string::npos)
        << lines[i];
  }

  outcome = RunCli(tree, {"--csv", tree.Root()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  const std::string header = "group,name,directory,size,modified\r\n";
  const std::string row = "1,\"say \"\"hi\"\",\ncaf\xe9\",";
  EXPECT_EQ(outcome.out.substr(0, header.size()), header);
  EXPECT_EQ(outcome.out.size(), header.size() + 2 * (row.size() + tree.Path("a").size() + 4));
  for (const char* directory : {"a", "b"}) {
    EXPECT_NE(outcome.out.find(row + tree.Path(directory) + ",,\r\n"), std::string::npos)
        << outcome.out;
  }
}

TEST(ZwilCli, MissingDirectoryAndUsageErrorsSayWhatIsWrong) {
  TempTree tree;
  tree.File("a/x");
  Outcome outcome = RunCli(tree, {tree.Path("a"), tree.Path("missing")});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find(tree.Path("missing") + ": no such directory"), std::string::npos);

  outcome = RunCli(tree, {"--match", "colour", tree.Path("a")});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("usage: zwil-cli"), std::string::npos);
  outcome = RunCli(tree, {});
  EXPECT_EQ(outcome.status, 2);
}

TEST(ZwilCli, VersionNamesTheProgramAndTheEngineLibrary) {
  TempTree tree;
  const Outcome outcome = RunCli(tree, {"--version", tree.Path("not-searched")});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, "zwil-cli (Zwil) 1.0.0.37\nzwilscan 1.0.2.7 (Zwil Support Library)\n");
  EXPECT_EQ(outcome.err, "");
}

// Many large sparse files of one name and size: checksumming them all takes seconds.
void MakeSlowContentTree(TempTree& tree) {
  for (int i = 0; i < 300; ++i) {
    const std::string path = tree.File("d" + std::to_string(i) + "/big.img");
    ASSERT_EQ(::truncate(path.c_str(), 32 << 20), 0);
  }
}

TEST(ZwilCli, CtrlCCancelsAndPrintsWhatWasGrouped) {
  TempTree tree;
  ASSERT_NO_FATAL_FAILURE(MakeSlowContentTree(tree));
  const Outcome outcome =
      RunCli(tree, {"--match", "content", tree.Root()}, std::chrono::milliseconds(300));
  EXPECT_EQ(outcome.status, 130) << outcome.err;
  EXPECT_NE(outcome.err.find("search cancelled"), std::string::npos);
  std::size_t printed = 0;
  for (char c : outcome.out) printed += c == '\n';
  EXPECT_LT(printed, 300u);
}

TEST(ZwilCli, QuietCancellationStillSaysItWasCancelled) {
  TempTree tree;
  ASSERT_NO_FATAL_FAILURE(MakeSlowContentTree(tree));
  const Outcome outcome =
      RunCli(tree, {"--match", "content", "--quiet", tree.Root()}, std::chrono::milliseconds(300));
  EXPECT_EQ(outcome.status, 130) << outcome.err;
  EXPECT_EQ(outcome.err,
            "zwil-cli: search cancelled; the groups above are among the files met before the "
            "stop\n");
}

}  // namespace
