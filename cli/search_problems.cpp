/*
 * Puts the problems of a search into English, one line for each, and words the count of places
 * left out. A line joins the phrase chosen by the problem's kind, the escaped path and, for a
 * nonzero error, the system's text.
 */
#include "search_problems.h"

#include <cstring>

#include "output_format.h"

namespace zwil::cli {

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
    // A kind with no phrase of its own is told by its number, so it still yields a usable line.
    default:
      what = "problem of kind " + std::to_string(problem.kind);
  }
  std::string text = what + ": " + EscapedText(problem.path);
  // For 0 strerror() would add a text that speaks of no error.
  if (problem.error != 0) text += std::string(": ") + std::strerror(problem.error);
  return text;
}

std::string UnsearchedPlacesLine(std::size_t count) {
  return std::to_string(count) + (count == 1 ? " place" : " places") + " could not be searched";
}

}  // namespace zwil::cli
