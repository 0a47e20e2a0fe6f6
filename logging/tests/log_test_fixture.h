// A fixture for tests that write logs: a fresh directory of their own, and the environment
// variables the library reads restored afterwards.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace scrivo::testing {

// Opens the log "T" in `directory`: enabled, every level, no time stamp, not echoed, each line
// synced when `flush` is nonzero. Expects a handle and returns it.
std::uint32_t OpenSimpleLog(const std::filesystem::path& directory, std::int32_t flush = 0);

// Runs `body` in a child process and waits for it; true when the child exited with status 0.
template <typename Body>
bool RunInChildProcess(Body body) {
  const pid_t child = ::fork();
  if (child < 0) return false;
  if (child == 0) ::_exit(body() ? 0 : 1);
  int status = 0;
  return ::waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

class LogTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // The fixture's directory, removed after the test.
  const std::filesystem::path& Root() const { return root_; }

  // Sets (or, with nothing, unsets) an environment variable until the end of the test.
  void SetEnvironment(const char* name, std::optional<std::string> value);

  // The contents of the file at `path`; nothing when it cannot be read.
  static std::optional<std::string> ReadFile(const std::filesystem::path& path);

 private:
  std::filesystem::path root_;
  std::vector<std::pair<std::string, std::optional<std::string>>> savedEnvironment_;
};

}  // namespace scrivo::testing
