/*
 * Copies the problems list into owned strings, one entry at a time, with a second try for a path
 * that does not fit the buffer.
 */
#include "search_problem_list.h"

#include <cstring>

namespace zwil::results {

std::vector<SearchProblem> ReadSearchProblems(ProblemCountFunction count, ProblemGetFunction get) {
  std::vector<SearchProblem> problems;
  const std::int32_t total = count();
  if (total <= 0) return problems;
  problems.reserve(static_cast<std::size_t>(total));
  std::string path(ZWIL_MAX_PATH, '\0');
  for (std::int32_t index = 0; index < total; ++index) {
    ZwilProblem problem{};
    problem.StructSize = sizeof problem;
    std::int32_t result =
        get(index, &problem, path.data(), static_cast<std::uint32_t>(path.size()));
    // The size is passed as 32 bits: a length of UINT32_MAX plus the terminator would wrap to 0.
    if (result == ZWIL_E_SPACE && problem.PathLength < UINT32_MAX) {
      // PathLength tells the size the path needs; a list does not change once the search ended.
      path.resize(std::size_t{problem.PathLength} + 1);
      problem = ZwilProblem{};
      problem.StructSize = sizeof problem;
      result = get(index, &problem, path.data(), static_cast<std::uint32_t>(path.size()));
    }
    // An index out of range ends the list early; other failures skip just that entry.
    if (result == ZWIL_E_RANGE) break;
    if (result != ZWIL_OK) continue;
    // The buffer is reused, so the path ends at its terminator, not at the buffer's size.
    problems.push_back({problem.Kind, problem.Error,
                        std::string(path.data(), ::strnlen(path.data(), path.size()))});
  }
  return problems;
}

}  // namespace zwil::results
