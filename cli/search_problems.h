// What a search could not look at, as the engine lists it, and how zwil-cli tells it.
#pragma once

#include <cstddef>
#include <string>

#include "search_problem_list.h"

namespace zwil::cli {

using results::ProblemCountFunction;
using results::ProblemGetFunction;
using results::ReadSearchProblems;
using results::SearchProblem;

// One problem as zwil-cli words it: what failed, the path escaped, and the system's text for
// the error when there is one ("cannot list directory: /a/b: Permission denied").
std::string DescribeSearchProblem(const SearchProblem& problem);

// "1 place could not be searched", "3 places could not be searched".
std::string UnsearchedPlacesLine(std::size_t count);

}  // namespace zwil::cli
