/*
 * Feeds ReadSearchProblems from a count function and a get function backed by a list in memory, so
 * no engine or real failure is needed. The test sets the list and the count, and the two fakes
 * answer from them.
 */
#include "search_problem_list.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "zwilscan.h"

namespace zwil::results {
namespace {

// A problems list as zwil_problem_count and zwil_problem_get hand it out.
std::vector<SearchProblem> fakeList;
// Separate from fakeList's size, so that the count can also be an error code.
std::int32_t fakeCountResult = 0;

std::int32_t FakeCount() {
  return fakeCountResult;
}

// Fills in the problem, its full path length included, before checking the space, so a caller told
// ZWIL_E_SPACE knows how much to ask for.
std::int32_t FakeGet(std::int32_t index, ZwilProblem* problem, char* path, std::uint32_t size) {
  if (problem == nullptr || (path == nullptr && size != 0)) return ZWIL_E_ARGUMENT;
  if (index < 0 || static_cast<std::size_t>(index) >= fakeList.size()) return ZWIL_E_RANGE;
  const SearchProblem& entry = fakeList[static_cast<std::size_t>(index)];
  problem->Kind = entry.kind;
  problem->Error = entry.error;
  problem->PathLength = static_cast<std::uint32_t>(entry.path.size());
  // The terminating NUL needs room too: 259 characters fit in 260 bytes, 260 do not.
  if (entry.path.size() + 1 > size) {
    if (size != 0) path[0] = '\0';
    return ZWIL_E_SPACE;
  }
  std::memcpy(path, entry.path.c_str(), entry.path.size() + 1);
  return ZWIL_OK;
}

TEST(ReadSearchProblems, ReadsEveryPathWholeHoweverLong) {
  const std::string deep = "/srv/" + std::string(600, 'd') + "/file";
  fakeList = {
      {ZWIL_PROBLEM_OPEN_DIRECTORY, EACCES, "/root/private"},
      {ZWIL_PROBLEM_PATH_TOO_LONG, 0, deep},
      {ZWIL_PROBLEM_READ_CONTENTS, EIO, std::string(259, 'x')},  // exactly fills 260 bytes
      {ZWIL_PROBLEM_FILE_CHANGED, 0, std::string(260, 'y')},     // one byte too many
      {ZWIL_PROBLEM_READ_DIRECTORY, EIO, "/mnt/flaky"},
  };
  fakeCountResult = static_cast<std::int32_t>(fakeList.size());
  EXPECT_EQ(ReadSearchProblems(FakeCount, FakeGet), fakeList);
  // A list that cannot be read yet, or no engine, is nothing to report.
  for (const std::int32_t result : {ZWIL_E_BUSY, ERR_NO_ENGINE, 0}) {
    // fakeList still holds its five entries, so an empty answer shows that the count alone stops
    // the reading.
    fakeCountResult = result;
    EXPECT_TRUE(ReadSearchProblems(FakeCount, FakeGet).empty()) << result;
  }
}
}  // namespace
}  // namespace zwil::results
