// The library's behaviour through its C interface, as the program sees it.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "log_test_fixture.h"
#include "scrivo.h"

namespace scrivo::testing {
namespace {

namespace fs = std::filesystem;

// The defaults give an enabled log at level 0 without echo, sync or time stamp, so a test names
// only the settings it is about and can compare the file with the bare text.
struct LogArguments {
  int32_t Level = 0;
  int32_t Enable = 1;
  int32_t DebugMessage = 0;
  int32_t Flush = 0;
  int32_t Date = 0;
};

// Uses EXPECT and not ASSERT, because a fatal assertion cannot stand in a function that returns a
// value. After a failed LOGInit the test therefore goes on with handle 0.
uint32_t OpenLog(const fs::path& directory, const LogArguments& arguments = {},
                 const char* name = "Zwil") {
  uint32_t handle = 0;
  EXPECT_EQ(LOGInit(&handle, arguments.Level, arguments.Enable, arguments.DebugMessage,
                    arguments.Flush, arguments.Date, name, name, directory.c_str()),
            SCRIVO_OK);
  EXPECT_NE(handle, 0u);
  return handle;
}

// The text after the time stamp "YYYY/MM/DD HH:MM:SS.mmm " of `line`; nothing without one.
std::optional<std::string_view> TextAfterTimeStamp(std::string_view line) {
  constexpr std::string_view kShape = "0000/00/00 00:00:00.000 ";  // 0 stands for any digit
  // The loop below indexes `line` by the length of the shape, so a shorter line has to leave here.
  if (line.size() < kShape.size()) return std::nullopt;
  for (std::size_t i = 0; i < kShape.size(); ++i) {
    const bool digit = line[i] >= '0' && line[i] <= '9';
    // A '0' in the shape takes any digit and every other character must match itself: "2026-12"
    // fails at index 4, where '/' is expected. Only the shape is checked, not whether the month or
    // hour exists.
    if (kShape[i] == '0' ? !digit : line[i] != kShape[i]) return std::nullopt;
  }
  // The result points into the caller's text, which must outlive it.
  return line.substr(kShape.size());
}

using LogInterfaceTest = LogTest;

TEST_F(LogInterfaceTest, EnableAndLevelDecideWhichLinesAreWritten) {
  struct Case {
    int32_t Enable;
    int32_t Level;
    int32_t LineLevel;
    bool Written;
  };
  const Case cases[] = {
      {0, 0, 3, false},   // logging off
      {1, 3, 2, false},   // below the level
      {1, 3, 3, true},    // at the level
      {1, 2, 3, true},    // above it
      {1, -5, -5, true},  // negative levels compare as numbers
      {7, 0, 0, true},    // any nonzero Enable turns the log on
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    // Each case gets a directory of its own, since logs are appended to and a shared file would
    // carry lines over from the case before.
    const fs::path directory = Root() / ("case" + std::to_string(index++));
    const uint32_t handle = OpenLog(directory, {.Level = c.Level, .Enable = c.Enable});
    // A line dropped by the level or by a disabled log still counts as SCRIVO_OK; only a line that
    // should have been written and was not is a failure.
    EXPECT_EQ(LOGOutput(handle, c.LineLevel, "the line"), SCRIVO_OK);
    if (c.Written) {
      EXPECT_EQ(ReadFile(directory / "Zwil.log"), "the line\n");
    } else if (c.Enable == 0) {
      EXPECT_FALSE(fs::exists(directory)) << "a disabled log touches nothing";
    } else {
      // The file exists but is empty: an enabled log creates it even when no line passes the
      // level.
      EXPECT_EQ(ReadFile(directory / "Zwil.log"), "");
    }
  }
}

TEST_F(LogInterfaceTest, DateSettingPutsLocalTimeStampFirst) {
  // Flush is on here as well, so the path that syncs each line runs and must leave the same text.
  const uint32_t dated = OpenLog(Root() / "dated", {.Flush = 1, .Date = 1});
  const uint32_t plain = OpenLog(Root() / "plain", {.Date = 0});
  ASSERT_EQ(LOGOutput(dated, 2, "hello"), SCRIVO_OK);
  ASSERT_EQ(LOGOutput(plain, 2, "hello"), SCRIVO_OK);

  const auto datedText = ReadFile(Root() / "dated" / "Zwil.log");
  ASSERT_TRUE(datedText);
  EXPECT_EQ(TextAfterTimeStamp(*datedText), "hello\n") << *datedText;
  EXPECT_EQ(ReadFile(Root() / "plain" / "Zwil.log"), "hello\n");
}

TEST_F(LogInterfaceTest, EachCallIsExactlyOneLineWithMultibyteTextUnchanged) {
  struct Case {
    const char* Text;
    const char* Line;
  };
  // The spaces after \x07, \x1b and \x7f are needed: a hex escape takes in every hex digit that
  // follows, so the 'e' or 'd' of the next word would become part of it. In the third case the
  // text holds a backslash and an 'n', no line feed; doubling the backslash keeps it apart from an
  // escaped line feed.
  const Case cases[] = {
      {"a\nb\rc\td", "a\\nb\\rc\\td"},
      {"bell\x07 escape\x1b del\x7f end", "bell\\x07 escape\\x1B del\\x7F end"},
      {"C:\\dir\\n", "C:\\\\dir\\\\n"},
      {"", ""},
      {"メッセージ出力：[ファイルを削除しますか？]", "メッセージ出力：[ファイルを削除しますか？]"},
      {"ﾒﾆｭｰ:ﾊﾞｰｼﾞｮﾝ情報 選択", "ﾒﾆｭｰ:ﾊﾞｰｼﾞｮﾝ情報 選択"},
  };
  const uint32_t handle = OpenLog(Root());
  std::string expected;
  for (const Case& c : cases) {
    ASSERT_EQ(LOGOutput(handle, 3, c.Text), SCRIVO_OK);
    expected += c.Line;
    expected += '\n';
  }
  // The whole file is compared, so an extra or missing line feed in any call shows up. The empty
  // text must add an empty line.
  EXPECT_EQ(ReadFile(Root() / "Zwil.log"), expected);
}

TEST_F(LogInterfaceTest, EmptyDirectoryPicksStateHomeOfTheFirstName) {
  struct Case {
    std::optional<std::string> StateHome;
    fs::path Expected;  // below Root()
  };
  const Case cases[] = {
      {(Root() / "xdg").string(), "xdg/First/First.log"},
      {std::nullopt, "home/.local/state/First/First.log"},
      {"relative/state", "home/.local/state/First/First.log"},  // not absolute: ignored
  };
  SetEnvironment("HOME", (Root() / "home").string());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Expected.string());
    // Has to come before LOGInit, because the state directory is worked out from the environment
    // while the log is being opened.
    SetEnvironment("XDG_STATE_HOME", c.StateHome);
    uint32_t handle = 0;
    // "Second" must appear nowhere in the path: LOGInit takes that argument but does not use it.
    ASSERT_EQ(LOGInit(&handle, 0, 1, 0, 0, 0, "First", "Second", ""), SCRIVO_OK);
    ASSERT_EQ(LOGOutput(handle, 0, "line"), SCRIVO_OK);
    const fs::path file = Root() / c.Expected;
    EXPECT_EQ(ReadFile(file), "line\n");
    struct stat st;
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(::stat(file.parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    // The last two cases lead to the same file. Without the removal the third would append to it
    // and read "line\nline\n".
    fs::remove_all(file.parent_path());
  }
  EXPECT_FALSE(fs::exists(Root() / "relative"));
}

TEST_F(LogInterfaceTest, BadHandlesNamesAndTextsDoNothing) {
  const uint32_t handle = OpenLog(Root());
  EXPECT_EQ(LOGOutput(0, 3, "zero handle"), SCRIVO_FAILED);
  EXPECT_EQ(LOGOutput(handle + 1000, 3, "unknown handle"), SCRIVO_FAILED);
  EXPECT_EQ(LOGOutput(0xFFFFFFFFu, 3, "unknown handle"), SCRIVO_FAILED);
  EXPECT_EQ(LOGOutput(handle, 3, nullptr), SCRIVO_FAILED);
  EXPECT_EQ(ReadFile(Root() / "Zwil.log"), "");

  EXPECT_EQ(LOGInit(nullptr, 0, 1, 0, 0, 0, "Other", "Other", Root().c_str()), SCRIVO_OK);
  for (const char* name : {static_cast<const char*>(nullptr), "", ".", "..", "a/b"}) {
    // Starts at a nonzero value, so that the check below proves LOGInit cleared it and did not
    // just leave it alone.
    uint32_t refused = 123;
    EXPECT_EQ(LOGInit(&refused, 0, 1, 0, 0, 0, name, name, Root().c_str()), SCRIVO_FAILED);
    EXPECT_EQ(refused, 0u);
  }
  // A null directory counts as an empty one.
  uint32_t defaulted = 0;
  EXPECT_EQ(LOGInit(&defaulted, 0, 1, 0, 0, 0, "Zwil", nullptr, nullptr), SCRIVO_OK);
  EXPECT_EQ(LOGOutput(defaulted, 0, "line"), SCRIVO_OK);
  EXPECT_EQ(ReadFile(Root() / "state" / "Zwil" / "Zwil.log"), "line\n");
}

TEST_F(LogInterfaceTest, UnusableLogPlaceMakesOutputSilentNoOp) {
  // A file where a directory should be, a directory where the log should be, and a FIFO there
  // (which must neither block the open nor be written to).
  { std::ofstream(Root() / "plain-file") << "x"; }
  fs::create_directories(Root() / "dir-log" / "Zwil.log");
  fs::create_directories(Root() / "fifo-log");
  // Nobody reads this FIFO, so an open for writing that blocks would hang the test; with
  // O_NONBLOCK it fails at once.
  ASSERT_EQ(::mkfifo((Root() / "fifo-log" / "Zwil.log").c_str(), 0600), 0);

  for (const fs::path& directory :
       {Root() / "plain-file" / "sub", Root() / "dir-log", Root() / "fifo-log"}) {
    SCOPED_TRACE(directory.string());
    uint32_t handle = 0;
    // An unusable place does not fail LOGInit. The caller gets a real handle, and the trouble
    // shows only in the result of each LOGOutput.
    EXPECT_EQ(LOGInit(&handle, 0, 1, 0, 1, 1, "Zwil", "Zwil", directory.c_str()), SCRIVO_OK);
    EXPECT_NE(handle, 0u);
    EXPECT_EQ(LOGOutput(handle, 3, "lost"), SCRIVO_FAILED);
  }
  EXPECT_EQ(ReadFile(Root() / "plain-file"), "x");
}

TEST_F(LogInterfaceTest, RotatesAtTheSizeBoundKeepingThreeGenerations) {
  SetEnvironment("SCRIVO_MAX_BYTES", "100");
  const uint32_t handle = OpenLog(Root());
  // 30-byte lines: three fit in 100 bytes, the fourth starts a new file.
  auto line = [](int number) {
    std::string text = "line " + std::to_string(number);
    // Padded to 29 characters; the line feed added on writing makes 30. Three lines take 90 bytes,
    // and a fourth would make 120, past the bound of 100.
    text.resize(29, '.');
    return text;
  };
  for (int number = 1; number <= 15; ++number) {
    ASSERT_EQ(LOGOutput(handle, 0, line(number).c_str()), SCRIVO_OK);
  }
  auto lines = [&](int first) {
    return line(first) + "\n" + line(first + 1) + "\n" + line(first + 2) + "\n";
  };
  EXPECT_EQ(ReadFile(Root() / "Zwil.log"), lines(13));
  EXPECT_EQ(ReadFile(Root() / "Zwil.log.1"), lines(10));
  EXPECT_EQ(ReadFile(Root() / "Zwil.log.2"), lines(7));
  EXPECT_EQ(ReadFile(Root() / "Zwil.log.3"), lines(4));
  EXPECT_FALSE(fs::exists(Root() / "Zwil.log.4"));

  // A line longer than the bound is written whole, alone in a new file.
  const std::string longLine(150, 'L');
  // With its line feed this is 151 bytes. The 90 bytes already there force one rotation, and the
  // empty new file then takes the line whatever its length.
  ASSERT_EQ(LOGOutput(handle, 0, longLine.c_str()), SCRIVO_OK);
  EXPECT_EQ(ReadFile(Root() / "Zwil.log"), longLine + "\n");
  EXPECT_EQ(ReadFile(Root() / "Zwil.log.1"), lines(13));
}

TEST_F(LogInterfaceTest, LineSurvivesTheProcessBeingKilled) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Calls LOGInit directly: a failed expectation would be recorded only in the child's copy of
    // the test state and be lost with it.
    uint32_t handle = 0;
    LOGInit(&handle, 0, 1, 0, 0, 1, "Zwil", "Zwil", Root().c_str());
    // SIGKILL runs no destructors or exit handlers, so the line survives only if it was handed to
    // the kernel before LOGOutput returned. Flush is off, which shows that no sync is needed for
    // that.
    LOGOutput(handle, 2, "written before the kill");
    ::kill(::getpid(), SIGKILL);
    ::_exit(1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WTERMSIG(status), SIGKILL);
  const auto text = ReadFile(Root() / "Zwil.log");
  ASSERT_TRUE(text);
  EXPECT_EQ(TextAfterTimeStamp(*text), "written before the kill\n") << *text;
}

TEST_F(LogInterfaceTest, DebugMessageCopiesLinesToStandardError) {
  const uint32_t echoed = OpenLog(Root() / "echoed", {.DebugMessage = 1});
  const uint32_t quiet = OpenLog(Root() / "quiet", {.DebugMessage = 0});
  ::testing::internal::CaptureStderr();
  LOGOutput(echoed, 3, "to both\tplaces");
  LOGOutput(quiet, 3, "to the file only");
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "to both\\tplaces\n");
  EXPECT_EQ(ReadFile(Root() / "echoed" / "Zwil.log"), "to both\\tplaces\n");

  // A standard error whose reader has gone must not end the process with SIGPIPE.
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  ::close(pipeEnds[0]);
  // Kept so that standard error can be put back. Once dup2 has replaced it and the spare copy is
  // closed, descriptor 2 is the only end of the pipe left, and a write to it raises SIGPIPE and
  // gives EPIPE.
  const int savedError = ::dup(STDERR_FILENO);
  ASSERT_GE(savedError, 0);
  ::dup2(pipeEnds[1], STDERR_FILENO);
  ::close(pipeEnds[1]);
  const int32_t result = LOGOutput(echoed, 3, "nobody reads this");
  ::dup2(savedError, STDERR_FILENO);
  ::close(savedError);
  // The line reached the file, and that alone decides the result; the echo that failed does not
  // count.
  EXPECT_EQ(result, SCRIVO_OK);
  EXPECT_EQ(ReadFile(Root() / "echoed" / "Zwil.log"), "to both\\tplaces\nnobody reads this\n");
}

TEST_F(LogInterfaceTest, ThreadsWritingTogetherNeverMixLines) {
  constexpr int kThreads = 4;
  constexpr int kLinesEach = 200;
  // The checks below read Zwil.log alone, so the lines must all fit without a rotation: 800 lines
  // of at most 42 bytes, about 34 KB.
  const uint32_t handle = OpenLog(Root(), {.Date = 1});
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([handle, t] {
      for (int i = 0; i < kLinesEach; ++i) {
        const std::string text = "thread " + std::to_string(t) + " line " + std::to_string(i);
        LOGOutput(handle, 0, text.c_str());
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  const auto text = ReadFile(Root() / "Zwil.log");
  ASSERT_TRUE(text);
  std::vector<int> next(kThreads, 0);
  std::istringstream in(*text);
  int count = 0;
  for (std::string line; std::getline(in, line); ++count) {
    const auto lineText = TextAfterTimeStamp(line);
    ASSERT_TRUE(lineText) << line;
    int thread = -1;
    int number = -1;
    char extra = 0;
    ASSERT_EQ(std::sscanf(std::string(*lineText).c_str(), "thread %d line %d%c", &thread, &number,
                          &extra),
              2)
        << line;
    // Must stop the test, because `thread` indexes `next` right after this.
    ASSERT_TRUE(thread >= 0 && thread < kThreads) << line;
    // next[t] is the number expected next from thread t. Since the threads ignore what LOGOutput
    // returns, a lost line shows up here as a gap, or in the total below if it was a thread's
    // last.
    EXPECT_EQ(number, next[thread]++) << "lines of one thread stay in order";
  }
  EXPECT_EQ(count, kThreads * kLinesEach);
}

}  // namespace
}  // namespace scrivo::testing
