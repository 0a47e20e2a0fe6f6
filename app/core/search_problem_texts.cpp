/*
 * Words the places a search could not look at: a count for the status line, and for a single
 * problem a phrase chosen by its kind, with the system's error text behind it.
 */
#include "core/search_problem_texts.h"

#include <cstring>

#include "APPDEF.h"
#include "zwilscan.h"

namespace zwil {

std::string UnsearchedPlacesText(std::size_t count) {
  if (count == 0) return {};
  return APPDEF::UnsearchedPlacesPrefix + std::to_string(count) + APPDEF::UnsearchedPlacesSuffix;
}

std::string SearchProblemText(const results::SearchProblem& problem) {
  std::string text;
  switch (problem.kind) {
    case ZWIL_PROBLEM_OPEN_DIRECTORY:
      text = APPDEF::ProblemOpenDirectory;
      break;
    case ZWIL_PROBLEM_READ_DIRECTORY:
      text = APPDEF::ProblemReadDirectory;
      break;
    case ZWIL_PROBLEM_PATH_TOO_LONG:
      text = APPDEF::ProblemPathTooLong;
      break;
    case ZWIL_PROBLEM_READ_ATTRIBUTES:
      text = APPDEF::ProblemReadAttributes;
      break;
    case ZWIL_PROBLEM_READ_CONTENTS:
      text = APPDEF::ProblemReadContents;
      break;
    case ZWIL_PROBLEM_FILE_CHANGED:
      text = APPDEF::ProblemFileChanged;
      break;
    default:
      // A kind without a phrase of its own is shown by its number.
      text = APPDEF::ProblemOtherPrefix + std::to_string(problem.kind) + APPDEF::ProblemOtherSuffix;
  }
  // strerror may reuse its buffer at a later call, so its text is copied at once.
  if (problem.error != 0)
    text += APPDEF::ProblemErrorSeparator + std::string(std::strerror(problem.error));
  return text;
}

}  // namespace zwil
