#include "search_problems.h"

#include <cstring>

#include "output_format.h"

namespace zwil::cli {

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
    if (result == ZWIL_E_SPACE && problem.PathLength < UINT32_MAX) {
      // PathLength tells the size the path needs; a list does not change once the search ended.
      path.resize(std::size_t{problem.PathLength} + 1);
      problem = ZwilProblem{};
      problem.StructSize = sizeof problem;
      result = get(index, &problem, path.data(), static_cast<std::uint32_t>(path.size()));
    }
    if (result == ZWIL_E_RANGE) break;
    if (result != ZWIL_OK) continue;
    problems.push_back({problem.Kind, problem.Error,
                        std::string(path.data(), ::strnlen(path.data(), path.size()))});
  }
  return problems;
}

std::string DescribeSearchProblem(const SearchProblem& problem) {
  std::string what;
  switch (problem.kind) {
    case ZWIL_PROBLEM_OPEN_DIRECTORY:
      what = "cannot list directory";
      break;
    case ZWIL_PROBLEM_READ_DIRECTORY:
      what = "directory listing broke off";
      break;
    case ZWIL_PROBLEM_PATH_TOO_LONG:
      // zwil-cli takes paths of any length: only the walk's depth is bounded.
      what = "nested too deep (" + std::to_string(ZWIL_MAX_DEPTH) +
             " directories at most), not searched";
      break;
    case ZWIL_PROBLEM_READ_ATTRIBUTES:
      what = "cannot read size and times";
      break;
    case ZWIL_PROBLEM_READ_CONTENTS:
      what = "cannot read contents";
      break;
    case ZWIL_PROBLEM_FILE_CHANGED:
      what = "file changed while it was read";
      break;
    default:
      what = "problem of kind " + std::to_string(problem.kind);
  }
  std::string text = what + ": " + EscapedText(problem.path);
  if (problem.error != 0) text += std::string(": ") + std::strerror(problem.error);
  return text;
}

std::string UnsearchedPlacesLine(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " place" : " places") + " could not be searched";
}

}  // namespace zwil::cli
