// One log written by several handles, threads and processes at once: every line reported written
// is in the log, in order within its writer, whoever rotated the file in between.
#include <fcntl.h>
#include <sched.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <map>
#include <new>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "log_test_fixture.h"
#include "scrivo.h"

namespace scrivo::testing {
namespace {

namespace fs = std::filesystem;

// `text` padded with dots to `size` bytes, the line feed included.
std::string Padded(std::string text, std::size_t size) {
  text.resize(size - 1, '.');
  return text;
}

class SharedLogTest : public LogTest {
 protected:
  // The current file and its rotated generations, oldest first, joined.
  static std::string WholeLog(const fs::path& directory) {
    std::string text;
    for (const char* name : {"T.log.3", "T.log.2", "T.log.1", "T.log"}) {
      if (const auto contents = ReadFile(directory / name)) text += *contents;
    }
    return text;
  }
};

TEST_F(SharedLogTest, LineAfterAnotherWriterRotatedGoesIntoTheCurrentFile) {
  SetEnvironment("SCRIVO_MAX_BYTES", "1000");
  struct Case {
    int32_t Flush;
    bool RotatorIsAnotherProcess;
  };
  const Case cases[] = {{0, false}, {1, false}, {0, true}, {1, true}};
  // 400-byte lines: two fit in a file, so nine of them rotate four times and the file B opened
  // (with "b-first" and the first two of them) drops off the end.
  auto writeNine = [](uint32_t handle) {
    bool written = true;
    for (int number = 1; number <= 9; ++number) {
      const std::string line = Padded("a-" + std::to_string(number), 400);
      written = LOGOutput(handle, 0, line.c_str()) == SCRIVO_OK && written;
    }
    return written;
  };
  auto aLines = [](int first) {
    return Padded("a-" + std::to_string(first), 400) + "\n" +
           Padded("a-" + std::to_string(first + 1), 400) + "\n";
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(index);
    const fs::path directory = Root() / ("case" + std::to_string(index++));
    const uint32_t b = OpenSimpleLog(directory, c.Flush);
    ASSERT_EQ(LOGOutput(b, 0, "b-first"), SCRIVO_OK);
    if (c.RotatorIsAnotherProcess) {
      ASSERT_TRUE(RunInChildProcess([&] { return writeNine(OpenSimpleLog(directory, c.Flush)); }));
    } else {
      ASSERT_TRUE(writeNine(OpenSimpleLog(directory, c.Flush)));
    }
    ASSERT_EQ(LOGOutput(b, 0, "b-newest"), SCRIVO_OK);

    EXPECT_EQ(ReadFile(directory / "T.log"), Padded("a-9", 400) + "\nb-newest\n");
    EXPECT_EQ(ReadFile(directory / "T.log.1"), aLines(7));
    EXPECT_EQ(ReadFile(directory / "T.log.2"), aLines(5));
    EXPECT_EQ(ReadFile(directory / "T.log.3"), aLines(3));
  }
}

TEST_F(SharedLogTest, LogStillWrittenWhenTheWritersLockIsUnavailable) {
  // Another writer that keeps the lock (a stopped process, say) delays a line but neither loses
  // it nor blocks for ever; a lock file that cannot be opened leaves the log working as well.
  const fs::path held = Root() / "held";
  const fs::path broken = Root() / "broken";
  fs::create_directories(held);
  fs::create_directories(broken / "T.log.lock");
  const int lockFile = ::open((held / "T.log.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(lockFile, 0);
  ASSERT_EQ(::flock(lockFile, LOCK_EX), 0);

  for (const fs::path& directory : {held, broken}) {
    SCOPED_TRACE(directory.string());
    const uint32_t handle = OpenSimpleLog(directory);
    EXPECT_EQ(LOGOutput(handle, 0, "first"), SCRIVO_OK);
    EXPECT_EQ(LOGOutput(handle, 0, "second"), SCRIVO_OK);
    EXPECT_EQ(ReadFile(directory / "T.log"), "first\nsecond\n");
  }
  ::close(lockFile);
}

// The writers of the test below: kProcesses processes with kThreads threads each. Writer w
// writes its lines "w<w> n<number>..." through one of its process's two handles.
constexpr int kProcesses = 3;
constexpr int kThreads = 3;
constexpr int kLinesEach = 300;
constexpr std::size_t kLineBytes = 48;

std::string WriterLine(int writer, int number) {
  return Padded("w" + std::to_string(writer) + " n" + std::to_string(number), kLineBytes);
}

TEST_F(SharedLogTest, ProcessesAndThreadsRotatingTogetherLoseNoLine) {
  // All the lines together fill the bound many times over, so older ones drop off the end. What
  // is left of each writer must be its newest lines without a gap, in order. Each writer's last
  // line is written only after every writer has written all the others, and those last lines
  // together fit in one file, so all of them must be there.
  SetEnvironment("SCRIVO_MAX_BYTES", "2048");
  constexpr int kWriters = kProcesses * kThreads;
  auto* finished = static_cast<std::atomic<int>*>(::mmap(nullptr, sizeof(std::atomic<int>),
                                                         PROT_READ | PROT_WRITE,
                                                         MAP_SHARED | MAP_ANONYMOUS, -1, 0));
  ASSERT_NE(finished, MAP_FAILED);
  new (finished) std::atomic<int>(0);

  const fs::path directory = Root();
  std::vector<pid_t> children;
  for (int process = 0; process < kProcesses; ++process) {
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      const uint32_t handles[2] = {OpenSimpleLog(directory), OpenSimpleLog(directory)};
      std::atomic<bool> allWritten{true};
      std::vector<std::thread> threads;
      for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
          const int writer = process * kThreads + thread;
          const uint32_t handle = handles[thread % 2];
          auto write = [&](int number) {
            if (LOGOutput(handle, 0, WriterLine(writer, number).c_str()) != SCRIVO_OK) {
              allWritten = false;
            }
          };
          for (int number = 0; number < kLinesEach; ++number) write(number);
          finished->fetch_add(1);
          while (finished->load() < kWriters) ::sched_yield();
          write(kLinesEach);
        });
      }
      for (std::thread& thread : threads) thread.join();
      ::_exit(allWritten ? 0 : 1);
    }
    children.push_back(child);
  }
  for (const pid_t child : children) {
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a line was not written";
  }
  ::munmap(finished, sizeof(std::atomic<int>));

  EXPECT_TRUE(fs::exists(directory / "T.log.3")) << "the log was rotated";
  std::map<int, std::vector<int>> found;  // writer -> its line numbers, in file order
  std::istringstream in(WholeLog(directory));
  int lineCount = 0;
  for (std::string line; std::getline(in, line); ++lineCount) {
    int writer = -1;
    int number = -1;
    ASSERT_EQ(std::sscanf(line.c_str(), "w%d n%d", &writer, &number), 2) << line;
    ASSERT_TRUE(writer >= 0 && writer < kWriters) << line;
    ASSERT_EQ(line, WriterLine(writer, number)) << "a whole line";
    found[writer].push_back(number);
  }
  EXPECT_LT(lineCount, kWriters * (kLinesEach + 1)) << "older lines dropped off the end";
  for (int writer = 0; writer < kWriters; ++writer) {
    SCOPED_TRACE(writer);
    const std::vector<int>& numbers = found[writer];
    ASSERT_FALSE(numbers.empty()) << "no line of this writer is left";
    EXPECT_EQ(numbers.back(), kLinesEach) << "the writer's last line is there";
    for (std::size_t i = 1; i < numbers.size(); ++i) {
      ASSERT_EQ(numbers[i], numbers[i - 1] + 1) << "lines in order, none missing in between";
    }
  }
}

}  // namespace
}  // namespace scrivo::testing
