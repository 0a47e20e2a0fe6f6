/*
 * Checks a lock that one process at a time can hold through a file, using real processes:
 * StartHolder forks a child that takes the lock and stays alive until the test kills it, while the
 * test tries the same file itself. The lock files lie in a directory made by SetUp and removed by
 * TearDown. The last test steers the file's place through environment variables of the test
 * process.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/user_session.h"

namespace zwil::platform {
namespace {

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/zwil-lock-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  // Starts a process that takes the lock, tells so through a pipe and then waits to be killed.
  pid_t StartHolder(const std::filesystem::path& file) {
    int ready[2];
    EXPECT_EQ(pipe(ready), 0);
    const pid_t pid = fork();
    if (pid == 0) {
      close(ready[0]);
      InstanceLock lock;
      const char outcome = lock.Acquire(file) == InstanceLock::Outcome::Acquired ? 'y' : 'n';
      if (write(ready[1], &outcome, 1) != 1) _exit(2);
      // The child must not return into the test body, and pause() comes back after a handled
      // signal, hence the loop.
      for (;;) pause();
    }
    // With the parent's write end closed, a child that dies early makes read() return 0 instead of
    // blocking.
    close(ready[1]);
    char outcome = 0;
    EXPECT_EQ(read(ready[0], &outcome, 1), 1);
    close(ready[0]);
    EXPECT_EQ(outcome, 'y');
    return pid;
  }

  std::filesystem::path dir_;
};

TEST_F(InstanceLockTest, OneHolderAtATimeAndAKilledHolderReleasesIt) {
  const auto file = dir_ / "instance.lock";
  const pid_t holder = StartHolder(file);
  {
    InstanceLock second;
    EXPECT_EQ(second.Acquire(file), InstanceLock::Outcome::HeldElsewhere);
  }
  kill(holder, SIGKILL);
  // Once waitpid returns, the holder is gone and its descriptors are closed, so the next Acquire
  // does not race the kill.
  waitpid(holder, nullptr, 0);
  InstanceLock next;
  EXPECT_EQ(next.Acquire(file), InstanceLock::Outcome::Acquired);
  EXPECT_EQ(next.Acquire(file), InstanceLock::Outcome::Acquired);  // kept, not taken twice
}

TEST_F(InstanceLockTest, AFileThatCannotBeOpenedIsAFailureNotARefusal) {
  InstanceLock lock;
  EXPECT_EQ(lock.Acquire(dir_ / "missing" / "instance.lock"), InstanceLock::Outcome::Failed);
  std::filesystem::create_symlink(dir_ / "elsewhere", dir_ / "link.lock");
  EXPECT_EQ(lock.Acquire(dir_ / "link.lock"), InstanceLock::Outcome::Failed);
  // The link dangles, and the failed attempt must not have created its target.
  EXPECT_FALSE(std::filesystem::exists(dir_ / "elsewhere"));
}

TEST_F(InstanceLockTest, TheLockFileLivesInTheRuntimeDirectoryElseInTemp) {
  setenv("XDG_RUNTIME_DIR", dir_.c_str(), 1);
  EXPECT_EQ(InstanceLockFile("{GUID}"), dir_ / "{GUID}.lock");
  unsetenv("XDG_RUNTIME_DIR");
  setenv("TMPDIR", dir_.c_str(), 1);
  EXPECT_EQ(InstanceLockFile("{GUID}"), dir_ / ("{GUID}-" + std::to_string(getuid()) + ".lock"));
  unsetenv("TMPDIR");
  EXPECT_EQ(InstanceLockFile("{GUID}").parent_path(), "/tmp");
}

}  // namespace
}  // namespace zwil::platform
