// ZwilShellExecute with stand-ins for xdg-open and lp first on PATH: small scripts that record how
// they were started. The helpers run on their own, so the tests wait for their records.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "scratch_directory.h"
#include "zwilscan.h"

namespace zwil::testing {
namespace {

using namespace std::chrono_literals;

// How a helper was started.
struct Call {
  std::string Program;                 // the helper's file name
  std::string StandardInput;           // what its standard input was
  std::vector<std::string> Arguments;  // its arguments after the program name
  friend bool operator<(const Call& a, const Call& b) { return a.Arguments < b.Arguments; }
};

// The stand-in helper. It writes its name, its standard input and its arguments, each ended by
// a NUL byte, to CALLS/<pid>. While the file HOLD exists it then waits (at most 30 s), and finally
// leaves CALLS/<pid>.done behind.
std::string HelperScript(const std::string& calls, const std::string& hold) {
  std::string script = R"script(#!/bin/sh
record='CALLS'/$$
printf '%s\0' "${0##*/}" "$(readlink /proc/$$/fd/0)" "$@" > "$record.tmp"
mv "$record.tmp" "$record"
n=0
while [ -e 'HOLD' ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n + 1)); done
: > "$record.done"
)script";
  script.replace(script.find("CALLS"), 5, calls);
  script.replace(script.find("HOLD"), 4, hold);
  return script;
}

bool IsNumber(const std::string& text) {
  return !text.empty() &&
         std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// True when this process has no child at all, neither running nor a zombie.
bool HasNoChildProcess() {
  return ::waitpid(-1, nullptr, WNOHANG) == -1 && errno == ECHILD;
}

std::string SystemPath() {
  const char* path = std::getenv("PATH");
  return path != nullptr ? path : "/usr/bin:/bin";
}

// Sets PATH for the lifetime of the object.
class ScopedPath {
 public:
  explicit ScopedPath(const std::string& path) { ::setenv("PATH", path.c_str(), 1); }
  ~ScopedPath() { ::setenv("PATH", old_.c_str(), 1); }
  ScopedPath(const ScopedPath&) = delete;
  ScopedPath& operator=(const ScopedPath&) = delete;

 private:
  std::string old_ = SystemPath();
};

// Changes the working directory for the lifetime of the object.
class ScopedWorkingDirectory {
 public:
  explicit ScopedWorkingDirectory(const std::string& path) : old_(std::filesystem::current_path()) {
    std::filesystem::current_path(path);
  }
  ~ScopedWorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(old_, ignored);
  }
  ScopedWorkingDirectory(const ScopedWorkingDirectory&) = delete;
  ScopedWorkingDirectory& operator=(const ScopedWorkingDirectory&) = delete;

 private:
  std::filesystem::path old_;
};

// Replaces the standard input and output of this process for the lifetime of the object: either
// both closed, or the input a pipe that nobody writes to.
class ReplacedStandardStreams {
 public:
  enum class Kind { Closed, PipeInput };
  explicit ReplacedStandardStreams(Kind kind) {
    std::fflush(stdout);
    savedInput_ = ::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 10);
    savedOutput_ = ::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 10);
    if (kind == Kind::Closed) {
      ::close(STDIN_FILENO);
      ::close(STDOUT_FILENO);
    } else if (::pipe2(pipe_, O_CLOEXEC) == 0) {
      ::dup2(pipe_[0], STDIN_FILENO);
    }
  }
  ~ReplacedStandardStreams() {
    ::dup2(savedInput_, STDIN_FILENO);
    ::dup2(savedOutput_, STDOUT_FILENO);
    for (int fd : {savedInput_, savedOutput_, pipe_[0], pipe_[1]}) {
      if (fd >= 0) ::close(fd);
    }
  }
  ReplacedStandardStreams(const ReplacedStandardStreams&) = delete;
  ReplacedStandardStreams& operator=(const ReplacedStandardStreams&) = delete;

 private:
  int savedInput_ = -1;
  int savedOutput_ = -1;
  int pipe_[2] = {-1, -1};
};

class ShellExecute : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string script = HelperScript(calls_, hold_);
    WriteFile(helpers_ + "/xdg-open", script, 0755);
    WriteFile(helpers_ + "/lp", script, 0755);
  }

  // The records of all helpers started so far, once there are `count` of them (or after 10 s).
  std::vector<Call> WaitForCalls(std::size_t count) const {
    std::vector<Call> calls;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    do {
      calls.clear();
      for (const auto& entry : std::filesystem::directory_iterator(calls_)) {
        if (!IsNumber(entry.path().filename())) continue;
        const std::string record = ReadFile(entry.path()).value_or("");
        std::vector<std::string> fields;
        for (std::size_t start = 0, end; (end = record.find('\0', start)) != std::string::npos;
             start = end + 1) {
          fields.push_back(record.substr(start, end - start));
        }
        if (fields.size() < 2) continue;
        calls.push_back({fields[0], fields[1], {fields.begin() + 2, fields.end()}});
      }
      if (calls.size() >= count) break;
      std::this_thread::sleep_for(10ms);
    } while (std::chrono::steady_clock::now() < deadline);
    std::sort(calls.begin(), calls.end());
    return calls;
  }

  // How many helpers have started and how many of them have ended.
  std::pair<std::size_t, std::size_t> StartedAndEnded() const {
    std::size_t started = 0;
    std::size_t ended = 0;
    for (const auto& entry : std::filesystem::directory_iterator(calls_)) {
      const std::string name = entry.path().filename();
      if (IsNumber(name)) ++started;
      if (name.ends_with(".done")) ++ended;
    }
    return {started, ended};
  }

  // Waits until every helper started so far has ended (at most 10 s).
  void WaitForHelpersToEnd() const {
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    for (;;) {
      const auto [started, ended] = StartedAndEnded();
      if (started == ended || std::chrono::steady_clock::now() > deadline) return;
      std::this_thread::sleep_for(10ms);
    }
  }

  // Waits for `count` helpers, lets them end and clears their records for the next calls.
  std::vector<Call> TakeCalls(std::size_t count) const {
    std::vector<Call> calls = WaitForCalls(count);
    WaitForHelpersToEnd();
    for (const auto& entry : std::filesystem::directory_iterator(calls_)) {
      std::filesystem::remove(entry.path());
    }
    return calls;
  }

  void TearDown() override { WaitForHelpersToEnd(); }

  ScratchDirectory scratch_;
  std::string helpers_ = scratch_.MakeDirectory("bin");
  std::string calls_ = scratch_.MakeDirectory("calls");
  std::string files_ = scratch_.MakeDirectory("files");
  std::string hold_ = scratch_.Path() + "/hold";
  ScopedPath path_{helpers_ + ":" + SystemPath()};
};

TEST_F(ShellExecute, PassesThePathAsOneArgumentWhateverItHolds) {
  const std::string names[] = {
      "plain.txt",
      "with space.txt",
      "it's \"quoted\".txt",
      "$(touch injected)",
      "`touch injected`",
      "a;touch injected",
      "new\nline",
      "-rf",
      "--help",
      "*",
  };
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    WriteFile(files_ + "/" + name, "x");
    ASSERT_EQ(ZwilShellExecute(nullptr, name.c_str(), files_.c_str(), ZWIL_VERB_OPEN), ZWIL_OK);
    const std::vector<Call> calls = TakeCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Program, "xdg-open");
    EXPECT_EQ(calls[0].Arguments, std::vector<std::string>{files_ + "/" + name});
    EXPECT_EQ(calls[0].StandardInput, "/dev/null");
  }
  EXPECT_FALSE(Exists(files_ + "/injected"));
  EXPECT_FALSE(Exists("injected"));
}

TEST_F(ShellExecute, GivesTheHelperNullInputWhateverTheCallerHas) {
  // With its standard streams closed, the caller's own pipe takes their numbers; neither the
  // report of a failed start nor the helper's input may get lost in them.
  using Kind = ReplacedStandardStreams::Kind;
  WriteFile(files_ + "/doc.txt", "x");
  const std::string empty = scratch_.MakeDirectory("empty");
  for (const Kind kind : {Kind::Closed, Kind::PipeInput}) {
    SCOPED_TRACE(kind == Kind::Closed ? "closed" : "pipe");
    int32_t started;
    int32_t withoutHelper;
    {
      const ReplacedStandardStreams streams(kind);
      started = ZwilShellExecute(nullptr, "doc.txt", files_.c_str(), ZWIL_VERB_OPEN);
      const ScopedPath nowhere(empty);
      withoutHelper = ZwilShellExecute(nullptr, "doc.txt", files_.c_str(), ZWIL_VERB_OPEN);
    }
    EXPECT_EQ(started, ZWIL_OK);
    EXPECT_EQ(withoutHelper, ZWIL_FAILED);
    const std::vector<Call> calls = TakeCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].StandardInput, "/dev/null");
  }
}

TEST_F(ShellExecute, TellsStartFromFailureWhenTheCallerIgnoresChildSignals) {
  // Children of such a caller vanish on exit and cannot be waited for.
  WriteFile(files_ + "/doc.txt", "x");
  const std::string empty = scratch_.MakeDirectory("empty");
  const auto previous = ::signal(SIGCHLD, SIG_IGN);
  const int32_t started = ZwilShellExecute(nullptr, "doc.txt", files_.c_str(), ZWIL_VERB_OPEN);
  int32_t withoutHelper;
  {
    const ScopedPath nowhere(empty);
    withoutHelper = ZwilShellExecute(nullptr, "doc.txt", files_.c_str(), ZWIL_VERB_OPEN);
  }
  ::signal(SIGCHLD, previous);
  EXPECT_EQ(started, ZWIL_OK);
  EXPECT_EQ(withoutHelper, ZWIL_FAILED);
  EXPECT_EQ(TakeCalls(1).size(), 1u);
}

TEST_F(ShellExecute, MapsEachVerbToItsHelperWithOrWithoutATrailingSeparator) {
  struct Case {
    int32_t Verb;
    const char* Program;
    bool GivesDirectory;
  };
  const Case cases[] = {
      {ZWIL_VERB_EDIT, "xdg-open", false},
      {ZWIL_VERB_EXPLORE, "xdg-open", true},
      {ZWIL_VERB_OPEN, "xdg-open", false},
      {ZWIL_VERB_PRINT, "lp", false},
  };
  WriteFile(files_ + "/doc.txt", "x");
  for (const Case& c : cases) {
    for (const std::string& directory : {files_, files_ + "/"}) {
      SCOPED_TRACE(std::to_string(c.Verb) + " in " + directory);
      ASSERT_EQ(ZwilShellExecute(nullptr, "doc.txt", directory.c_str(), c.Verb), ZWIL_OK);
      const std::vector<Call> calls = TakeCalls(1);
      ASSERT_EQ(calls.size(), 1u);
      EXPECT_EQ(calls[0].Program, c.Program);
      const std::string argument = c.GivesDirectory ? directory : files_ + "/doc.txt";
      EXPECT_EQ(calls[0].Arguments, std::vector<std::string>{argument});
    }
  }
}

TEST_F(ShellExecute, GivesARelativePathWithALeadingDotSlash) {
  // Neither "-n" (an option) nor "mailto:x" (a URL) may reach the helper as such.
  struct Case {
    const char* Directory;
    const char* Name;
    int32_t Verb;
    const char* Argument;
  };
  const Case cases[] = {
      {"", "-n", ZWIL_VERB_OPEN, "./-n"},
      {"-d", "x", ZWIL_VERB_PRINT, "./-d/x"},
      {"", "mailto:x", ZWIL_VERB_EDIT, "./mailto:x"},
      {"-d", "x", ZWIL_VERB_EXPLORE, "./-d"},
  };
  const ScopedWorkingDirectory inFiles(files_);
  WriteFile("-n", "x");
  WriteFile("mailto:x", "x");
  scratch_.MakeDirectory("files/-d");
  WriteFile("-d/x", "x");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Argument);
    ASSERT_EQ(ZwilShellExecute(nullptr, c.Name, c.Directory, c.Verb), ZWIL_OK);
    const std::vector<Call> calls = TakeCalls(1);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Arguments, std::vector<std::string>{c.Argument});
  }
}

TEST_F(ShellExecute, RefusesWithoutStartingAnything) {
  WriteFile(files_ + "/doc.txt", "x");
  const std::string deep = scratch_.MakeDirectoryLongerThan(ZWIL_MAX_PATH);
  WriteFile(deep + "/doc.txt", "x");
  const char* files = files_.c_str();
  EXPECT_EQ(ZwilShellExecute(nullptr, "doc.txt", files, -1), ZWIL_FAILED);
  EXPECT_EQ(ZwilShellExecute(nullptr, "doc.txt", files, 5), ZWIL_FAILED);
  EXPECT_EQ(ZwilShellExecute(nullptr, "doc.txt", files, INT32_MIN), ZWIL_FAILED);
  EXPECT_EQ(ZwilShellExecute(nullptr, "doc.txt", files, INT32_MAX), ZWIL_FAILED);
  EXPECT_EQ(ZwilShellExecute(nullptr, "doc.txt", files, ZWIL_VERB_PROPERTIES), ZWIL_FAILED);
  EXPECT_EQ(ZwilShellExecute(nullptr, nullptr, files, ZWIL_VERB_OPEN), ZWIL_FAILED);
  EXPECT_EQ(ZwilShellExecute(nullptr, "doc.txt", nullptr, ZWIL_VERB_OPEN), ZWIL_FAILED);
  EXPECT_EQ(ZwilShellExecute(nullptr, "missing.txt", files, ZWIL_VERB_OPEN), ZWIL_FAILED);
  EXPECT_EQ(ZwilShellExecute(nullptr, "doc.txt", deep.c_str(), ZWIL_VERB_OPEN), ZWIL_FAILED);

  // Had any of these started a helper, its record would be here by the time this one's is.
  ASSERT_EQ(ZwilShellExecute(nullptr, "doc.txt", files, ZWIL_VERB_OPEN), ZWIL_OK);
  const std::vector<Call> calls = WaitForCalls(1);
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].Arguments, std::vector<std::string>{files_ + "/doc.txt"});
}

TEST_F(ShellExecute, FailsWhenTheHelperCannotStart) {
  WriteFile(files_ + "/doc.txt", "x");
  const std::string empty = scratch_.MakeDirectory("empty");
  const std::string unusable = scratch_.MakeDirectory("unusable");
  WriteFile(unusable + "/xdg-open", "#!/bin/sh\n", 0644);  // not executable
  scratch_.MakeDirectory("unusable/lp");                   // a directory
  for (const std::string& path : {empty, unusable, std::string()}) {
    SCOPED_TRACE("PATH=" + path);
    const ScopedPath onlyThere(path);
    EXPECT_EQ(ZwilShellExecute(nullptr, "doc.txt", files_.c_str(), ZWIL_VERB_OPEN), ZWIL_FAILED);
    EXPECT_EQ(ZwilShellExecute(nullptr, "doc.txt", files_.c_str(), ZWIL_VERB_PRINT), ZWIL_FAILED);
    EXPECT_TRUE(HasNoChildProcess());
  }
}

TEST_F(ShellExecute, ReturnsWhileTheHelperRunsAndLeavesNoChildBehind) {
  WriteFile(files_ + "/doc.txt", "x");
  WriteFile(hold_, "");  // the helper waits while this file exists

  ASSERT_EQ(ZwilShellExecute(nullptr, "doc.txt", files_.c_str(), ZWIL_VERB_OPEN), ZWIL_OK);
  // Still holding: had the call waited for the helper, it would have ended by now.
  EXPECT_TRUE(HasNoChildProcess());
  ASSERT_EQ(WaitForCalls(1).size(), 1u);
  EXPECT_EQ(StartedAndEnded(), std::make_pair(std::size_t{1}, std::size_t{0}));

  ASSERT_EQ(::unlink(hold_.c_str()), 0);
  WaitForHelpersToEnd();
  EXPECT_TRUE(HasNoChildProcess());
}

TEST_F(ShellExecute, ManyThreadsStartHelpersAtOnce) {
  constexpr int kThreads = 4;
  constexpr int kCallsEach = 5;
  std::vector<std::string> expected;
  for (int i = 0; i < kThreads * kCallsEach; ++i) {
    WriteFile(files_ + "/" + std::to_string(i), "x");
    expected.push_back(files_ + "/" + std::to_string(i));
  }
  std::vector<int> failures(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      for (int c = 0; c < kCallsEach; ++c) {
        const std::string name = std::to_string(t * kCallsEach + c);
        if (ZwilShellExecute(nullptr, name.c_str(), files_.c_str(), ZWIL_VERB_OPEN) != ZWIL_OK) {
          ++failures[t];
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failures[t], 0) << "thread " << t;

  std::vector<std::string> started;
  for (const Call& call : WaitForCalls(expected.size())) {
    ASSERT_EQ(call.Arguments.size(), 1u);
    started.push_back(call.Arguments[0]);
  }
  std::sort(started.begin(), started.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(started, expected);
  EXPECT_TRUE(HasNoChildProcess());
}

}  // namespace
}  // namespace zwil::testing
