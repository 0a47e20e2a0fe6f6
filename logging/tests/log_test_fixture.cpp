/*
 * Gives each test a new temporary directory and undoes its environment changes afterwards. SetUp
 * makes its own changes through SetEnvironment, which records the value it replaces, so TearDown
 * has a single list to unwind for both the fixture and the test.
 */
#include "log_test_fixture.h"

#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "scrivo.h"

namespace scrivo::testing {

std::uint32_t OpenSimpleLog(const std::filesystem::path& directory, std::int32_t flush) {
  std::uint32_t handle = 0;
  EXPECT_EQ(LOGInit(&handle, 0, 1, 0, flush, 0, "T", "T", directory.c_str()), SCRIVO_OK);
  EXPECT_NE(handle, 0u);
  return handle;
}

void LogTest::SetUp() {
  std::string pattern = (std::filesystem::temp_directory_path() / "scrivo-test-XXXXXX").string();
  // mkdtemp rewrites the X's in place, so the pattern names a real directory only after this call.
  // On failure root_ stays empty and TearDown removes nothing.
  ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
  root_ = pattern;
  // No test depends on the user's own state directory or on a size bound set outside.
  SetEnvironment("XDG_STATE_HOME", (root_ / "state").string());
  SetEnvironment("SCRIVO_MAX_BYTES", std::nullopt);
}

void LogTest::TearDown() {
  // Newest first: a variable changed twice, such as SCRIVO_MAX_BYTES by SetUp and then by a test,
  // ends at its oldest value.
  for (auto it = savedEnvironment_.rbegin(); it != savedEnvironment_.rend(); ++it) {
    if (it->second) {
      ::setenv(it->first.c_str(), it->second->c_str(), 1);
    } else {
      ::unsetenv(it->first.c_str());
    }
  }
  savedEnvironment_.clear();
  std::error_code ignored;
  if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
}

void LogTest::SetEnvironment(const char* name, std::optional<std::string> value) {
  const char* previous = ::getenv(name);
  savedEnvironment_.emplace_back(
      name, previous != nullptr ? std::optional<std::string>(previous) : std::nullopt);
  if (value) {
    ::setenv(name, value->c_str(), 1);
  } else {
    ::unsetenv(name);
  }
}

std::optional<std::string> LogTest::ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

}  // namespace scrivo::testing
