// zwil-cli as a user runs it: output, exit status, errors and Ctrl-C.
#include <gtest/gtest.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "copy_action_run.h"
#include "search_run.h"
#include "support/deep_tree.h"
#include "support/temp_tree.h"
#include "zwilscan.h"

namespace {

using zwil::testing::NestedDirectory;
using zwil::testing::Repeated;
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

// One run of zwil-cli, its standard output and error going to files.
class CliRun {
 public:
  // `inChild` runs in the child before the exec, after the redirections.
  CliRun(const TempTree& tree, const std::vector<std::string>& arguments,
         const std::function<void()>& inChild = {}) {
    outPath_ = tree.Root() + "/../" + std::to_string(::getpid()) + ".out";
    errPath_ = outPath_ + ".err";
    std::fflush(nullptr);  // else the child would write the test's buffered output again
    pid_ = ::fork();
    if (pid_ == 0) {
      std::freopen(outPath_.c_str(), "w", stdout);
      std::freopen(errPath_.c_str(), "w", stderr);
      if (inChild) inChild();
      std::vector<char*> argv{const_cast<char*>(ZWIL_CLI_PATH)};
      for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
      argv.push_back(nullptr);
      ::execv(ZWIL_CLI_PATH, argv.data());
      ::_exit(127);
    }
  }
  ~CliRun() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      Wait();
    }
  }
  CliRun(const CliRun&) = delete;
  CliRun& operator=(const CliRun&) = delete;

  pid_t Pid() const { return pid_; }
  // True once the program has ended (it is then waited for).
  bool Ended() {
    if (pid_ <= 0) return true;
    if (::waitpid(pid_, &waitStatus_, WNOHANG) != pid_) return false;
    pid_ = -1;
    return true;
  }
  Outcome Wait() {
    if (pid_ > 0) ::waitpid(pid_, &waitStatus_, 0);
    pid_ = -1;
    Outcome outcome{
        WIFEXITED(waitStatus_) ? WEXITSTATUS(waitStatus_) : 1000 + WTERMSIG(waitStatus_),
        ReadAll(outPath_), ReadAll(errPath_)};
    ::unlink(outPath_.c_str());
    ::unlink(errPath_.c_str());
    return outcome;
  }

 private:
  pid_t pid_ = -1;
  int waitStatus_ = 0;
  std::string outPath_;
  std::string errPath_;
};

// Runs zwil-cli with `arguments`; sends SIGINT after `interruptAfter` when given.
Outcome RunCli(const TempTree& tree, const std::vector<std::string>& arguments,
               std::chrono::milliseconds interruptAfter = std::chrono::milliseconds(0),
               const std::function<void()>& inChild = {}) {
  CliRun run(tree, arguments, inChild);
  if (interruptAfter.count() > 0) {
    std::this_thread::sleep_for(interruptAfter);
    ::kill(run.Pid(), SIGINT);
  }
  return run.Wait();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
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
  const std::string prefix = "{\"set\":1,\"name\":" + jsonName + ",\"directory\":";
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
  const std::string header = "set,name,directory,size,modified,links\r\n";
  const std::string row = "1,\"say \"\"hi\"\",\ncaf\xe9\",";
  EXPECT_EQ(outcome.out.substr(0, header.size()), header);
  EXPECT_EQ(outcome.out.size(), header.size() + 2 * (row.size() + tree.Path("a").size() + 5));
  for (const char* directory : {"a", "b"}) {
    EXPECT_NE(outcome.out.find(row + tree.Path(directory) + ",,,\r\n"), std::string::npos)
        << outcome.out;
  }
}

// The value of `key` in a JSON line as the cli writes it, quotes taken off; names and
// directories here hold no comma, quote or brace.
std::string JsonValue(const std::string& line, const std::string& key) {
  const std::string marker = "\"" + key + "\":";
  const std::size_t at = line.find(marker);
  if (at == std::string::npos) return "(none)";
  const std::size_t start = at + marker.size();
  std::string value = line.substr(start, line.find_first_of(",}", start) - start);
  if (value.size() >= 2 && value.front() == '"') value = value.substr(1, value.size() - 2);
  return value;
}

// The sets of a --json output, each as the set of its paths.
std::set<std::set<std::string>> JsonSets(const std::string& out) {
  std::map<std::string, std::set<std::string>> sets;
  for (const auto& line : Lines(out)) {
    sets[JsonValue(line, "set")].insert(JsonValue(line, "directory") + "/" +
                                        JsonValue(line, "name"));
  }
  std::set<std::set<std::string>> result;
  for (const auto& [number, paths] : sets) result.insert(paths);
  return result;
}

TEST(ZwilCli, BytesCriterionFindsCopiesWhateverTheirNames) {
  TempTree tree;
  tree.File("a/photo.jpg", "AAAA");
  tree.File("b/IMG_0001.JPG", "AAAA");  // a renamed copy
  tree.File("b/notes.txt", "BBBB");
  tree.File("c/notes.txt", "BBBB");
  tree.File("c/photo.jpg", "CCCC");  // the same name and size, other bytes
  tree.File("c/lonely", "AAA");
  Outcome outcome = RunCli(tree, {"--match", "bytes", "--json", "--quiet", tree.Root()});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.err, "");
  EXPECT_EQ(JsonSets(outcome.out), (std::set<std::set<std::string>>{
                                       {tree.Path("a/photo.jpg"), tree.Path("b/IMG_0001.JPG")},
                                       {tree.Path("b/notes.txt"), tree.Path("c/notes.txt")}}));
  for (const auto& line : Lines(outcome.out)) {
    EXPECT_EQ(JsonValue(line, "size"), "4") << line;
    EXPECT_EQ(JsonValue(line, "links"), "1") << line;
  }

  // Where the names agree, the sets are those of the contents criterion, in every form.
  tree.File("b/IMG_0001.JPG", "DDDD");
  const auto jsonSets = [&](const char* match) {
    const Outcome run = RunCli(tree, {"--match", match, "--json", "--quiet", tree.Root()});
    EXPECT_EQ(run.status, 0) << match << ": " << run.err;
    return JsonSets(run.out);
  };
  EXPECT_EQ(jsonSets("bytes"), jsonSets("content"));
  EXPECT_EQ(
      jsonSets("bytes"),
      (std::set<std::set<std::string>>{{tree.Path("b/notes.txt"), tree.Path("c/notes.txt")}}));
  for (const char* form : {"--csv", "--null", "--details"}) {
    const Outcome bytes = RunCli(tree, {"--match", "bytes", form, "--quiet", tree.Root()});
    const Outcome content = RunCli(tree, {"--match", "content", form, "--quiet", tree.Root()});
    EXPECT_EQ(bytes.status, 0) << form << ": " << bytes.err;
    EXPECT_EQ(bytes.out, content.out) << form;
  }
}

TEST(ZwilCli, BytesCriterionTakesHardLinksAsOneMemberAndShowsTheirCount) {
  TempTree tree;
  const std::string original = tree.File("a/original.bin", "same bytes");
  tree.Directory("b");
  ASSERT_EQ(::link(original.c_str(), tree.Path("b/second name.bin").c_str()), 0);
  tree.File("c/copy.bin", "same bytes");
  // Roots in this order: the file is met first as a/original.bin.
  const std::vector<std::string> roots = {tree.Path("a"), tree.Path("b"), tree.Path("c")};
  const auto run = [&](std::vector<std::string> arguments) {
    arguments.insert(arguments.end(), roots.begin(), roots.end());
    const Outcome outcome = RunCli(tree, arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    return outcome.out;
  };
  const auto json = Lines(run({"--match", "bytes", "--json", "--quiet"}));
  ASSERT_EQ(json.size(), 2u);
  EXPECT_EQ(JsonValue(json[0], "directory") + "/" + JsonValue(json[0], "name"), original);
  EXPECT_EQ(JsonValue(json[0], "links"), "2");
  EXPECT_EQ(JsonValue(json[1], "name"), "copy.bin");
  EXPECT_EQ(JsonValue(json[1], "links"), "1");
  EXPECT_EQ(run({"--match", "bytes", "--csv"}),
            "set,name,directory,size,modified,links\r\n1,original.bin," + tree.Path("a") + ",10," +
                JsonValue(json[0], "modified") + ",2\r\n1,copy.bin," + tree.Path("c") + ",10," +
                JsonValue(json[1], "modified") + ",1\r\n");
  const auto plain = Lines(run({"--match", "bytes", "--details"}));
  ASSERT_EQ(plain.size(), 2u);
  EXPECT_TRUE(plain[0].starts_with(original + "\t10\t")) << plain[0];
  EXPECT_TRUE(plain[0].ends_with("\t2")) << plain[0];
  EXPECT_TRUE(plain[1].ends_with("\t1")) << plain[1];

  // The name criterion lists both names; their count is there once sizes are read.
  tree.File("c/original.bin", "other");
  const auto byName = Lines(run({"--json"}));
  ASSERT_EQ(byName.size(), 2u);
  EXPECT_EQ(JsonValue(byName[0], "links"), "null");
  const auto withDetails = Lines(run({"--json", "--details"}));
  ASSERT_EQ(withDetails.size(), 2u);
  // With details the files of a name come by size: the 5 bytes of c/ first.
  EXPECT_EQ(JsonValue(withDetails[0], "directory"), tree.Path("c"));
  EXPECT_EQ(JsonValue(withDetails[0], "links"), "1");
  EXPECT_EQ(JsonValue(withDetails[1], "directory"), tree.Path("a"));
  EXPECT_EQ(JsonValue(withDetails[1], "links"), "2");
}

TEST(ZwilCli, MinimumSizeLeavesOutSmallerFiles) {
  // Two files of each size from 0 to 3 bytes, of one name and contents per size.
  TempTree tree;
  for (const char* directory : {"a", "b"}) {
    for (int size = 0; size <= 3; ++size) {
      tree.File(std::string(directory) + "/" + std::to_string(size), std::string(size, 'x'));
    }
  }
  struct Case {
    std::vector<std::string> arguments;
    std::set<std::string> sizes;  // the sizes listed
  };
  const std::vector<Case> cases = {
      {{}, {"0", "1", "2", "3"}},
      {{"--min-size", "0"}, {"0", "1", "2", "3"}},
      {{"--skip-empty"}, {"1", "2", "3"}},
      {{"--min-size=1"}, {"1", "2", "3"}},
      {{"--min-size", "3"}, {"3"}},
      {{"--min-size", "4"}, {}},
      {{"--min-size", "1K"}, {}},
      {{"--skip-empty", "--min-size", "2"}, {"2", "3"}},
      {{"--min-size", "0", "--skip-empty"}, {"1", "2", "3"}},
  };
  for (const char* match : {"name", "size", "content", "bytes"}) {
    for (const auto& c : cases) {
      std::vector<std::string> arguments = {"--quiet", "--json", "--match", match};
      arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
      arguments.push_back(tree.Root());
      const Outcome outcome = RunCli(tree, arguments);
      const std::string what = std::string(match) + " " + ::testing::PrintToString(c.arguments);
      ASSERT_EQ(outcome.status, 0) << what << ": " << outcome.err;
      std::set<std::string> sizes;
      for (const auto& line : Lines(outcome.out)) sizes.insert(JsonValue(line, "name"));
      EXPECT_EQ(sizes, c.sizes) << what;
      // A minimum reads every file's size, also under the name criterion.
      const bool minimumAboveZero =
          !c.arguments.empty() && c.arguments != std::vector<std::string>{"--min-size", "0"};
      const bool sizesRead = std::string(match) != "name" || minimumAboveZero;
      for (const auto& line : Lines(outcome.out)) {
        EXPECT_EQ(JsonValue(line, "size"), sizesRead ? JsonValue(line, "name") : "null") << what;
      }
    }
  }
  for (const char* bad : {"-1", "1X", "", "1.5"}) {
    const Outcome outcome = RunCli(tree, {"--min-size", bad, tree.Root()});
    EXPECT_EQ(outcome.status, 2) << bad;
    EXPECT_EQ(outcome.out, "") << bad;
    EXPECT_NE(outcome.err.find("--min-size takes a number of bytes"), std::string::npos)
        << outcome.err;
  }
}

TEST(ZwilCli, SummaryCountsTheSpaceTheCopiesHoldOnceAFile) {
  // Three copies of 5 bytes, one of them with a second name in another directory, and two
  // copies of 2000 bytes.
  TempTree tree;
  const std::string first = tree.File("a/f", "12345");
  tree.File("b/f", "12345");
  tree.File("c/f", "12345");
  tree.Directory("d");
  ASSERT_EQ(::link(first.c_str(), tree.Path("d/f").c_str()), 0);
  tree.File("a/big", std::string(2000, 'z'));
  tree.File("b/big", std::string(2000, 'z'));
  const std::vector<std::string> roots = {tree.Path("a"), tree.Path("b"), tree.Path("c"),
                                          tree.Path("d")};
  struct Case {
    std::vector<std::string> arguments;
    std::string summary;
  };
  // The second name of the kept file frees nothing; the bytes criterion lists it not at all.
  const std::vector<Case> cases = {
      {{"--match", "content"},
       "2 sets, 6 files; keeping one file of each set would free 2,010 bytes (1.96 KB)"},
      {{"--match", "bytes", "--quiet"},
       "2 sets, 5 files; keeping one file of each set would free 2,010 bytes (1.96 KB)"},
      // Sizes are read for the summary also under the name criterion.
      {{"--quiet"},
       "2 sets, 6 files; keeping one file of each set would free 2,010 bytes (1.96 KB)"},
      {{"--min-size", "6", "--csv"},
       "1 set, 2 files; keeping one file of each set would free 2,000 bytes (1.95 KB)"},
      {{"--min-size", "1G", "-q"},
       "0 sets, 0 files; keeping one file of each set would free 0 bytes"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> arguments = c.arguments;
    arguments.push_back("--summary");
    arguments.insert(arguments.end(), roots.begin(), roots.end());
    const Outcome outcome = RunCli(tree, arguments);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "zwil-cli: " + c.summary + "\n")
        << ::testing::PrintToString(c.arguments);
  }
  // Without --summary nothing is said.
  EXPECT_EQ(RunCli(tree, {"--match", "content", tree.Root()}).err, "");
}

TEST(ZwilCli, MissingDirectoryAndUsageErrorsSayWhatIsWrong) {
  TempTree tree;
  tree.File("a/x");
  Outcome outcome =
      RunCli(tree, {tree.Path("a"), tree.Path("missing"), tree.Path("gone\x1b[2J"), "--quiet"});
  EXPECT_EQ(outcome.status, 1);
  EXPECT_NE(outcome.err.find(tree.Path("missing") + ": no such directory"), std::string::npos);
  // Names in messages are escaped: the terminal is not cleared.
  EXPECT_NE(outcome.err.find(tree.Path("gone\\x1b[2J") + ": no such directory"), std::string::npos);
  EXPECT_NE(outcome.err.find("zwil-cli: 2 places could not be searched\n"), std::string::npos);

  outcome = RunCli(tree, {"--match", "colour\x1b[2J", tree.Path("a")});
  EXPECT_EQ(outcome.status, 2);
  EXPECT_NE(outcome.err.find("unknown criterion 'colour\\x1b[2J'"), std::string::npos);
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

TEST(ZwilCli, NamesWithControlCharactersCannotForgeLinesOrGroups) {
  // Left as they are, the line breaks would print a blank line, as if a group ended, and a
  // bare "report.doc" line that a script would take for a file of its own directory.
  const std::string name = "y\n\nreport.doc";
  TempTree tree;
  tree.File("a/" + name, "1");
  tree.File("b/" + name, "1");
  Outcome outcome = RunCli(tree, {"--match", "content", tree.Path("a"), tree.Path("b")});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  auto lines = Lines(outcome.out);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{tree.Path("a/y\\n\\nreport.doc"),
                                             tree.Path("b/y\\n\\nreport.doc")}));

  // With --null the paths come as they are, each ended by a NUL.
  tree.File("a/other", "2");
  tree.File("b/other", "2");
  outcome = RunCli(tree, {"-0", "--quiet", tree.Path("a"), tree.Path("b")});
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  std::vector<std::string> fields;
  for (std::size_t start = 0; start < outcome.out.size();) {
    const std::size_t end = outcome.out.find('\0', start);
    ASSERT_NE(end, std::string::npos) << "the last path ends with a NUL";
    fields.push_back(outcome.out.substr(start, end - start));
    start = end + 1;
  }
  ASSERT_EQ(fields.size(), 5u) << outcome.out;
  EXPECT_EQ(fields[2], "");  // between the groups
  std::vector<std::string> paths = {fields[0], fields[1], fields[3], fields[4]};
  std::sort(paths.begin(), paths.end());
  EXPECT_EQ(paths, (std::vector<std::string>{tree.Path("a/other"), tree.Path("a/" + name),
                                             tree.Path("b/other"), tree.Path("b/" + name)}));
}

// Runs zwil-cli with standard error on a terminal `columns` wide, as a person would; `err` is
// what the terminal received.
Outcome RunCliOnTerminal(const TempTree& tree, const std::vector<std::string>& arguments,
                         unsigned short columns) {
  winsize size{};
  size.ws_row = 24;
  size.ws_col = columns;
  int terminal = -1;
  int device = -1;
  if (::openpty(&terminal, &device, nullptr, nullptr, &size) != 0) return {};
  Outcome outcome;
  {
    CliRun run(tree, arguments, [&] {
      ::dup2(device, STDERR_FILENO);
      ::close(device);
      ::close(terminal);
    });
    ::close(device);
    char buffer[4096];
    // Read until the program has ended and its side of the terminal is closed.
    for (ssize_t got; (got = ::read(terminal, buffer, sizeof buffer)) > 0;) {
      outcome.err.append(buffer, static_cast<std::size_t>(got));
    }
    const Outcome ended = run.Wait();
    outcome.status = ended.status;
    outcome.out = ended.out;
  }
  ::close(terminal);
  return outcome;
}

TEST(ZwilCli, ProgressLineFitsAnyTerminalAndShowsNamesEscaped) {
  // A directory whose name would set the terminal's title, above files that take a while to
  // compare, so that the progress line shows it.
  const std::string evil = "e\x1b]0;pwned\a";
  TempTree tree;
  for (int i = 0; i < 24; ++i) {
    const std::string path = tree.File(evil + "/d" + std::to_string(i) + "/big.img");
    ASSERT_EQ(::truncate(path.c_str(), 16 << 20), 0);
  }
  // 26 and 27 columns leave the directory less room than "..." takes beside these counts.
  for (const unsigned short columns : {200, 26, 27, 1}) {
    const Outcome outcome = RunCliOnTerminal(tree, {"--match", "content", tree.Root()}, columns);
    ASSERT_EQ(outcome.status, 0) << columns << " columns: " << outcome.err;
    EXPECT_EQ(Lines(outcome.out).size(), 24u) << columns << " columns";
    // Only the program's own "go to the line's start and clear it" reaches the terminal.
    std::string shown = outcome.err;
    for (std::size_t at; (at = shown.find("\r\x1b[K")) != std::string::npos;)
      shown.replace(at, 4, "\n");
    EXPECT_EQ(shown.find_first_of("\x1b\a"), std::string::npos) << columns << " columns";
    std::size_t lines = 0;
    for (const auto& line : Lines(shown)) {
      EXPECT_LT(line.size(), columns) << line;  // ASCII here: a column a byte
      lines += !line.empty();
    }
    if (columns > 1) {
      EXPECT_GT(lines, 0u) << columns << " columns: no progress line was shown";
    }
    if (columns == 200) {
      EXPECT_NE(shown.find("/e\\x1b]0;pwned\\x07/d"), std::string::npos) << shown;
    }
  }
}

TEST(ZwilCli, LostOutputIsToldAndEndsWithStatus3) {
  TempTree tree;
  tree.File("a/x", "1");
  tree.File("b/x", "1");
  struct Case {
    const char* what;
    std::function<void()> inChild;
    int status;
  };
  int pipeEnds[2];
  const auto toClosedPipe = [&](bool ignoreSigpipe) {
    return [&pipeEnds, ignoreSigpipe] {
      // The reader is gone before anything is written. With SIGPIPE ignored, as a parent can
      // leave it, the write fails with EPIPE instead of ending the program.
      if (ignoreSigpipe) std::signal(SIGPIPE, SIG_IGN);
      ::dup2(pipeEnds[1], STDOUT_FILENO);
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
    };
  };
  const Case cases[] = {
      {"full disk", [] { std::freopen("/dev/full", "w", stdout); }, 3},
      {"closed", [] { ::close(STDOUT_FILENO); }, 3},
      {"reader gone, SIGPIPE ignored", toClosedPipe(true), 3},
      {"reader gone", toClosedPipe(false), 1000 + SIGPIPE},
  };
  for (const auto& c : cases) {
    for (const char* form : {"--match=size", "--csv", "--version", "--summary"}) {
      ASSERT_EQ(::pipe(pipeEnds), 0);
      CliRun run(tree, {form, "--quiet", tree.Root()}, c.inChild);
      ::close(pipeEnds[0]);
      ::close(pipeEnds[1]);
      const Outcome outcome = run.Wait();
      EXPECT_EQ(outcome.status, c.status) << c.what << ", " << form << ": " << outcome.err;
      if (c.status == 3) {
        EXPECT_NE(outcome.err.find(std::string(c.what) == "closed"
                                       ? "zwil-cli: standard output is closed"
                                       : "zwil-cli: the results could not be written: "),
                  std::string::npos)
            << c.what << ", " << form << ": " << outcome.err;
        // No summary of results that were lost.
        EXPECT_EQ(outcome.err.find("would free"), std::string::npos) << outcome.err;
      }
    }
  }
}

TEST(ZwilCliActions, AReaderThatGoesAwayStopsTheActionsWithASummary) {
  TempTree tree;
  for (int i = 0; i < 5; ++i) {
    tree.File("a/" + std::to_string(i), "copy " + std::to_string(i));
    tree.File("b/" + std::to_string(i), "copy " + std::to_string(i));
  }
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  // The reader is gone before the first report; SIGPIPE as a shell leaves it, ending a program.
  CliRun run(tree, {"--quiet", "--match", "bytes", "--delete", tree.Root()}, [&pipeEnds] {
    std::signal(SIGPIPE, SIG_DFL);
    ::dup2(pipeEnds[1], STDOUT_FILENO);
    ::close(pipeEnds[0]);
    ::close(pipeEnds[1]);
  });
  ::close(pipeEnds[0]);
  ::close(pipeEnds[1]);
  const Outcome outcome = run.Wait();
  EXPECT_EQ(outcome.status, 3) << outcome.err;
  // The one file whose report could not be written is the last one acted on, and said so.
  EXPECT_NE(outcome.err.find("1 file deleted"), std::string::npos) << outcome.err;
  EXPECT_NE(outcome.err.find("no further file was acted on"), std::string::npos) << outcome.err;
  std::size_t left = 0;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(tree.Root())) {
    left += entry.is_regular_file() ? 1 : 0;
  }
  EXPECT_EQ(left, 9u);
}

TEST(ZwilCli, SearchThatCannotStartIsAnErrorNotAnEmptyResult) {
  TempTree tree;
  tree.File("a/x", "1");
  tree.File("b/x", "1");
  // No thread can get a stack of 100 TiB, so the engine cannot start its search thread.
  const Outcome outcome = RunCli(tree, {tree.Root()}, std::chrono::milliseconds(0), [] {
    const rlim_t huge = rlim_t{100} << 40;
    const rlimit stack{huge, huge};
    ::setrlimit(RLIMIT_STACK, &stack);
  });
  EXPECT_EQ(outcome.status, 3) << outcome.err;
  EXPECT_EQ(outcome.out, "");
  EXPECT_EQ(outcome.err, "zwil-cli: the search could not be started\n");
}

// The paths of the files a process has open.
std::vector<std::string> OpenFiles(pid_t pid) {
  std::vector<std::string> paths;
  const std::string directory = "/proc/" + std::to_string(pid) + "/fd";
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(directory, error)) {
    paths.push_back(std::filesystem::read_symlink(entry.path(), error).string());
  }
  return paths;
}

TEST(ZwilCli, CtrlCDuringTheProofStopsItWithoutAResult) {
  // Two large files of one name and size (sparse: they take no disk space), which the engine
  // proves byte for byte once it has their checksums, while the search is still running.
  // Reading them takes seconds.
  TempTree tree;
  const std::string a = tree.File("a/disk.img");
  const std::string b = tree.File("b/disk.img");
  for (const auto& path : {a, b}) ASSERT_EQ(::truncate(path.c_str(), std::int64_t{1} << 30), 0);
  CliRun run(tree, {"--match", "content", "--quiet", tree.Root()});
  // The engine checksums one file after the other; its proof reads both at once.
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  bool proving = false;
  while (!proving && !run.Ended() && std::chrono::steady_clock::now() < give_up) {
    const auto open = OpenFiles(run.Pid());
    proving =
        std::count(open.begin(), open.end(), a) + std::count(open.begin(), open.end(), b) == 2;
    if (!proving) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(proving) << "the proof was not seen";
  const auto interrupted = std::chrono::steady_clock::now();
  ::kill(run.Pid(), SIGINT);
  const Outcome outcome = run.Wait();
  const auto took = std::chrono::steady_clock::now() - interrupted;
  EXPECT_EQ(outcome.status, 130) << outcome.err;
  EXPECT_EQ(outcome.out, "");  // a set not proved to its end is not printed
  EXPECT_EQ(outcome.err,
            "zwil-cli: search cancelled; the groups above are among the files met before the "
            "stop\n");
  // Generous: the stop comes within a block read; the whole proof takes seconds.
  EXPECT_LT(took, std::chrono::seconds(10));
}

// `bytes` with the CRC-32 polynomial (33 bits, in the reflected order zlib uses) added at byte
// `offset`: other contents of the same length and the same CRC-32.
std::string WithSameChecksum(std::string bytes, std::size_t offset) {
  const unsigned char polynomial[] = {0x41, 0x06, 0x71, 0xdb, 0x01};
  for (std::size_t i = 0; i < sizeof polynomial; ++i) {
    bytes[offset + i] = static_cast<char>(bytes[offset + i] ^ polynomial[i]);
  }
  return bytes;
}

TEST(ZwilCli, ContentCriterionPrintsTheProvedSetsNumberedAlikeInJsonAndCsv) {
  // Three contents of one name, size and checksum: two of them twice, one alone; and a file of
  // that name and size whose checksum differs.
  const std::string p(64, 'p');
  const std::string q = WithSameChecksum(p, 0);
  const std::string r = WithSameChecksum(p, 20);
  TempTree tree;
  tree.File("a/x.bin", p);
  tree.File("b/x.bin", q);
  tree.File("c/x.bin", p);
  tree.File("d/x.bin", r);
  tree.File("e/x.bin", q);
  tree.File("f/x.bin", std::string(64, 'f'));
  // The set number of each file printed, as "number path".
  const auto setsOf = [&](const std::string& form) {
    const Outcome outcome = RunCli(tree, {"--match", "content", form, "--quiet", tree.Root()});
    EXPECT_EQ(outcome.status, 0) << form << ": " << outcome.err;
    EXPECT_EQ(outcome.err, "") << form;
    std::vector<std::string> files;
    for (const auto& line : Lines(outcome.out)) {
      std::string number;
      std::string directory;
      if (form == "--json") {
        number = line.substr(7, line.find(',') - 7);  // {"set":N,
        const std::size_t at = line.find("\"directory\":\"") + 13;
        directory = line.substr(at, line.find('"', at) - at);
      } else if (!line.starts_with("set,")) {
        number = line.substr(0, line.find(','));
        const std::size_t at = line.find(",x.bin,") + 7;
        directory = line.substr(at, line.find(',', at) - at);
      } else {
        continue;
      }
      files.push_back(number + " " + directory.substr(tree.Root().size() + 1));
    }
    std::sort(files.begin(), files.end());
    return files;
  };
  const auto json = setsOf("--json");
  EXPECT_EQ(setsOf("--csv"), json);
  // Set 1 is whichever the engine proved first.
  const bool pFirst = !json.empty() && json[0].ends_with(" a");
  const std::string pSet = pFirst ? "1" : "2";
  const std::string qSet = pFirst ? "2" : "1";
  auto expected = std::vector<std::string>{pSet + " a", pSet + " c", qSet + " b", qSet + " e"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(json, expected);
}

TEST(ZwilCli, RaisesItsOpenFileLimitToTheHardLimit) {
  TempTree tree;
  ASSERT_NO_FATAL_FAILURE(MakeSlowContentTree(tree));
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max <= 64) GTEST_SKIP() << "hard limit of open files too low to lower";
  CliRun run(tree, {"--match", "content", "--quiet", tree.Root()}, [] {
    rlimit lowered{};
    ::getrlimit(RLIMIT_NOFILE, &lowered);
    lowered.rlim_cur = 64;
    ::setrlimit(RLIMIT_NOFILE, &lowered);
  });
  // "Max open files  SOFT  HARD  files" in the running program's limits.
  const auto softAndHard = [&] {
    std::ifstream limits("/proc/" + std::to_string(run.Pid()) + "/limits");
    for (std::string line; std::getline(limits, line);) {
      if (line.starts_with("Max open files")) return line.substr(14);
    }
    return std::string();
  };
  const std::string hard =
      limit.rlim_max == RLIM_INFINITY ? "unlimited" : std::to_string(limit.rlim_max);
  std::string seen;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  const std::string program = std::filesystem::canonical(ZWIL_CLI_PATH).string();
  while (!run.Ended() && std::chrono::steady_clock::now() < give_up) {
    // Until the exec, the child has the limits it was forked with.
    std::error_code error;
    if (std::filesystem::read_symlink("/proc/" + std::to_string(run.Pid()) + "/exe", error) !=
        program) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      continue;
    }
    seen = softAndHard();
    std::istringstream fields(seen);
    std::string soft;
    fields >> soft;
    if (soft == hard) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  std::istringstream fields(seen);
  std::string soft;
  fields >> soft;
  EXPECT_EQ(soft, hard) << seen;
}

TEST(ZwilCli, ReachesFilesAtAnyPathLengthAndGroupsThemWithTheirTwins) {
  // One twin 300 bytes deep below Japanese names, one below a directory nested deeper than the
  // system takes in one path.
  TempTree tree;
  tree.File("short/報告.txt", "quarterly report");
  tree.File("short/メモ.txt", "a note kept twice");
  std::string japanese;
  for (int i = 0; i < 80; ++i) japanese += "年";
  const NestedDirectory reports(tree.Root(), {"資料", japanese, "第三四半期の報告書"});
  const std::string report = reports.File("報告.txt", "quarterly report");
  std::string deepName;
  for (int i = 0; i < 80; ++i) deepName += "深";
  const NestedDirectory notes(tree.Root(), Repeated(deepName, 18));
  const std::string note = notes.File("メモ.txt", "a note kept twice");
  ASSERT_GT(report.size(), 300u);
  ASSERT_GT(notes.Path().size(), 4096u);

  for (const char* match : {"name", "content"}) {
    SCOPED_TRACE(match);
    const Outcome outcome = RunCli(tree, {"--quiet", "--match", match, tree.Root()});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    // Sets in name order; within a set the files in the order the walk met them.
    const auto lines = Lines(outcome.out);
    ASSERT_EQ(lines.size(), 5u) << outcome.out;
    EXPECT_EQ(std::set<std::string>(lines.begin(), lines.begin() + 2),
              (std::set<std::string>{tree.Path("short/メモ.txt"), note}));
    EXPECT_EQ(lines[2], "");
    EXPECT_EQ(std::set<std::string>(lines.begin() + 3, lines.end()),
              (std::set<std::string>{tree.Path("short/報告.txt"), report}));
  }
}

TEST(ZwilCli, TellsWhatTheSearchCouldNotLookAtAndExits1) {
  // A directory nested deeper than the walk goes, with a file in it, beside a pair that is
  // found as usual. zwil-cli raises its own descriptor limit for the open levels.
  rlimit limit{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
  if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < 2 * ZWIL_MAX_DEPTH + 256) {
    GTEST_SKIP() << "needs more descriptors than the hard limit gives";
  }
  TempTree tree;
  tree.File("a/pair.txt", "1");
  tree.File("b/pair.txt", "1");
  const NestedDirectory tower(tree.Directory("tower"), Repeated("d", ZWIL_MAX_DEPTH + 1));
  tower.File("pair.txt", "1");
  const Outcome outcome = RunCli(tree, {"--quiet", tree.Root()});
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  auto lines = Lines(outcome.out);
  std::sort(lines.begin(), lines.end());
  EXPECT_EQ(lines, (std::vector<std::string>{tree.Path("a/pair.txt"), tree.Path("b/pair.txt")}));
  const auto errors = Lines(outcome.err);
  ASSERT_EQ(errors.size(), 2u) << outcome.err;
  // "tower" is one level below the root: the level past the limit is its last subdirectory.
  const std::string pastTheLimit = tower.Path().substr(0, tower.Path().size() - 2);
  EXPECT_EQ(errors[0],
            "zwil-cli: nested too deep (2048 directories at most), not searched: " + pastTheLimit);
  EXPECT_EQ(errors[1], "zwil-cli: 1 place could not be searched");
}

}  // namespace

// ---- Acting on the proved sets ---------------------------------------------------------------

namespace {

struct FileState {
  bool exists = false;
  ino_t inode = 0;
  std::string bytes;
};

FileState StateOf(const std::string& path) {
  struct stat st {};
  if (::lstat(path.c_str(), &st) != 0) return {};
  return {true, st.st_ino, ReadAll(path)};
}

void SetModified(const std::string& path, std::int64_t secondsAgo) {
  const timespec times[2] = {{0, UTIME_OMIT}, {std::time(nullptr) - secondsAgo, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

// Three copies in three roots (listed in that order), modified 20, 10 and 30 seconds ago, the
// path of the second the shortest, and a file of its own; HOME and the trash lie in the tree.
class CopiesTree {
 public:
  CopiesTree() {
    copies_ = {tree_.File("a/long/path/f.txt", "same bytes"), tree_.File("b/f.txt", "same bytes"),
               tree_.File("c/dir/f.txt", "same bytes")};
    tree_.File("a/other.txt", "other bytes");
    tree_.Directory("home/data");
    SetModified(copies_[0], 20);
    SetModified(copies_[1], 10);
    SetModified(copies_[2], 30);
  }
  TempTree& Tree() { return tree_; }
  const std::vector<std::string>& Copies() const { return copies_; }
  std::vector<std::string> Roots() const {
    return {tree_.Path("a"), tree_.Path("b"), tree_.Path("c")};
  }
  std::function<void()> PrivateHome() const {
    return [home = tree_.Path("home")] {
      ::setenv("HOME", home.c_str(), 1);
      ::setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    };
  }
  std::string TrashFiles() const { return tree_.Path("home/data/Trash/files"); }

 private:
  TempTree tree_;
  std::vector<std::string> copies_;
};

std::vector<std::string> With(std::vector<std::string> arguments,
                              const std::vector<std::string>& more) {
  arguments.insert(arguments.end(), more.begin(), more.end());
  return arguments;
}

TEST(ZwilCliActions, EachActionKeepsTheFileItsRuleChoosesAndActsOnTheOthers) {
  const struct {
    const char* keep;
    std::size_t kept;
  } rules[] = {{"first", 0}, {"newest", 1}, {"oldest", 2}, {"shortest", 1}};
  for (const char* action : {"--delete", "--trash", "--link", "--reflink"}) {
    for (const auto& rule : rules) {
      SCOPED_TRACE(std::string(action) + " --keep " + rule.keep);
      CopiesTree copies;
      const auto& paths = copies.Copies();
      std::vector<FileState> before;
      for (const auto& path : paths) before.push_back(StateOf(path));
      const Outcome outcome = RunCli(
          copies.Tree(),
          With({"--match", "bytes", action, "--keep", rule.keep}, copies.Roots()),
          std::chrono::milliseconds(0), copies.PrivateHome());

      const bool reflinkUnsupported =
          outcome.out.find("the file system cannot share blocks") != std::string::npos;
      EXPECT_EQ(outcome.status, reflinkUnsupported ? 1 : 0) << outcome.err;
      EXPECT_EQ(StateOf(paths[rule.kept]).inode, before[rule.kept].inode);
      EXPECT_EQ(StateOf(paths[rule.kept]).bytes, "same bytes");
      std::string report;
      for (std::size_t i = 0; i < paths.size(); ++i) {
        if (i == rule.kept) continue;
        const FileState after = StateOf(paths[i]);
        const std::string name = action + 2;
        if (name == "delete" || name == "trash") {
          EXPECT_FALSE(after.exists) << paths[i];
        } else if (name == "link") {
          EXPECT_EQ(after.inode, before[rule.kept].inode) << paths[i];
        } else {
          EXPECT_EQ(after.inode, before[i].inode) << paths[i];  // shared blocks, own names
          EXPECT_EQ(after.bytes, "same bytes");
        }
        report += paths[i] + "\t" +
                  (name == "delete"  ? "deleted"
                   : name == "trash" ? "moved to the trash"
                   : name == "link"  ? "linked"
                   : reflinkUnsupported
                       ? "not reflinked\tthe file system cannot share blocks"
                       : "reflinked") +
                  "\n";
      }
      EXPECT_EQ(outcome.out, report);
      EXPECT_TRUE(StateOf(copies.Tree().Path("a/other.txt")).exists);
      if (std::string(action) == "--trash") {
        std::error_code error;
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(copies.TrashFiles(), error),
                                std::filesystem::directory_iterator()),
                  2)
            << error.message();
      }
      EXPECT_NE(outcome.err.find(reflinkUnsupported ? "0 files reflinked, 2 not reflinked; 0 bytes freed"
                                                    : "; 20 bytes"),
                std::string::npos)
          << outcome.err;
    }
  }
}

TEST(ZwilCliActions, DryRunListsWhatWouldBeDoneAndChangesNothing) {
  CopiesTree copies;
  const std::string odd = copies.Tree().File("c/new\nline\\name", "same bytes");
  SetModified(odd, 40);  // older than the three: b/f.txt stays the newest, the one kept
  const auto& paths = copies.Copies();
  std::vector<FileState> before;
  for (const auto& path : paths) before.push_back(StateOf(path));
  const struct {
    std::vector<std::string> form;
    std::string out;
  } cases[] = {
      {{}, paths[0] + "\n" + paths[2] + "\n" + copies.Tree().Path("c/new\\nline\\\\name") + "\n"},
      {{"--null"}, paths[0] + '\0' + paths[2] + '\0' + odd + '\0'},
  };
  for (const auto& c : cases) {
    const Outcome outcome = RunCli(
        copies.Tree(), With(With({"--match", "bytes", "--delete", "--keep", "newest", "--dry-run"},
                                 c.form),
                            copies.Roots()));
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, c.out);
    EXPECT_EQ(outcome.err,
              "zwil-cli: dry run: 3 files would be deleted; 30 bytes would be freed; nothing was "
              "changed\n");
  }
  const Outcome json =
      RunCli(copies.Tree(), With({"--match", "bytes", "--link", "--dry-run", "--json"},
                                 {copies.Tree().Path("b")}));
  EXPECT_EQ(json.status, 0) << json.err;
  EXPECT_EQ(json.out, "");  // one file alone is no set
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(StateOf(paths[i]).inode, before[i].inode);
    EXPECT_EQ(StateOf(paths[i]).bytes, "same bytes");
  }
  EXPECT_TRUE(StateOf(odd).exists);
}

TEST(ZwilCliActions, RefusedWithoutAProofOfTheBytesBeforeAnySearch) {
  CopiesTree copies;
  for (const char* match : {"name", "size"}) {
    const Outcome outcome =
        RunCli(copies.Tree(), With({"--match", match, "--delete"}, copies.Roots()));
    EXPECT_EQ(outcome.status, 2);
    EXPECT_EQ(outcome.out, "");
    EXPECT_NE(outcome.err.find("files of one name may differ"), std::string::npos);
  }
  for (const auto& path : copies.Copies()) EXPECT_TRUE(StateOf(path).exists);
}

TEST(ZwilCliActions, ASetWithNoFileUnderTheKeptDirectoryIsLeftAloneAndSaidSo) {
  CopiesTree copies;
  copies.Tree().File("a/g.bin", "twin");
  copies.Tree().File("c/g.bin", "twin");
  const Outcome outcome =
      RunCli(copies.Tree(), With({"--match", "content", "--delete", "--keep",
                                  "under=" + copies.Tree().Path("b")},
                                 copies.Roots()));
  EXPECT_EQ(outcome.status, 0) << outcome.err;
  EXPECT_EQ(outcome.out, copies.Copies()[0] + "\tdeleted\n" + copies.Copies()[2] + "\tdeleted\n");
  EXPECT_NE(outcome.err.find("left alone: none of its files is under " + copies.Tree().Path("b") +
                             " (" + copies.Tree().Path("a/g.bin") + ")\n"),
            std::string::npos)
      << outcome.err;
  EXPECT_TRUE(StateOf(copies.Tree().Path("a/g.bin")).exists);
  EXPECT_TRUE(StateOf(copies.Tree().Path("c/g.bin")).exists);
}

TEST(ZwilCliActions, ALinkAcrossFileSystemsIsRefusedAndTheExitStatusSaysSo) {
  CopiesTree copies;
  TempTree other;  // on the test's temporary file system
  const std::string shm = "/dev/shm/zwil-cli-test-" + std::to_string(::getpid());
  std::filesystem::create_directories(shm);
  struct stat a {}, b {};
  if (::stat(shm.c_str(), &a) != 0 || ::stat(copies.Tree().Root().c_str(), &b) != 0 ||
      a.st_dev == b.st_dev) {
    std::filesystem::remove_all(shm);
    GTEST_SKIP() << "no second file system at /dev/shm";
  }
  { std::ofstream(shm + "/f.txt") << "same bytes"; }
  const Outcome outcome =
      RunCli(copies.Tree(), {"--match", "bytes", "--link", copies.Tree().Path("b"), shm});
  EXPECT_EQ(outcome.status, 1) << outcome.err;
  EXPECT_EQ(outcome.out, shm + "/f.txt\tnot linked\tnot on one file system with the kept file\n");
  EXPECT_NE(outcome.err.find("0 files linked, 1 not linked"), std::string::npos) << outcome.err;
  EXPECT_EQ(ReadAll(shm + "/f.txt"), "same bytes");
  std::filesystem::remove_all(shm);
}

}  // namespace

namespace zwil::cli {
namespace {

// The file the search proved is no longer there when its turn comes: nothing is changed.
TEST(CopyActionRunOnTheEngine, AFileChangedSinceTheSearchIsLeftAsItIs) {
  for (const bool keptChanges : {false, true}) {
    SCOPED_TRACE(keptChanges ? "the kept file changed" : "the copy changed");
    TempTree tree;
    const std::string kept = tree.File("a/f", "same bytes");
    const std::string copy = tree.File("b/f", "same bytes");
    ASSERT_EQ(ZwilCreateObj(), 0);
    results::SearchRequest request;
    request.Directories = {tree.Path("a"), tree.Path("b")};
    request.Criterion = ZWIL_MATCH_BYTES;
    ASSERT_TRUE(results::StartSearch(request));
    while (results::SearchIsRunning()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    SetReader reader(zwil_record_count, zwil_records_get);
    Group set;
    ASSERT_TRUE(reader.NextSet(set));
    ZwilDestroyObj();
    ASSERT_EQ(set.size(), 2u);

    // Same size, other bytes, written after the proof.
    const std::string changed = keptChanges ? kept : copy;
    { std::ofstream(changed, std::ios::trunc) << "SAME BYTES"; }
    SetModified(changed, 100);

    Options options;
    options.match = Match::Bytes;
    options.action = CopyAction::Delete;
    std::ostringstream out;
    std::ostringstream err;
    std::atomic<bool> stop{false};
    CopyActionRun run(options, out, err, stop);
    EXPECT_TRUE(run.ActOnSet(set));
    EXPECT_EQ(out.str(), copy + "\tnot deleted\tchanged since the search\n");
    EXPECT_EQ(run.Totals().refused, 1u);
    EXPECT_EQ(ReadAll(copy), keptChanges ? "same bytes" : "SAME BYTES");
  }
}

}  // namespace
}  // namespace zwil::cli
