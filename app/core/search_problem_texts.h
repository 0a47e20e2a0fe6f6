// How the window words what a search could not look at.
#pragma once

#include <cstddef>
#include <string>

#include "search_problem_list.h"

namespace zwil {

// The status line's addition for `count` problems, "検索できなかった場所：3件"; empty for none.
std::string UnsearchedPlacesText(std::size_t count);

// What failed, by the engine's kind, followed by the system's text for the error when there is
// one: "ディレクトリを開けません：Permission denied". UTF-8.
std::string SearchProblemText(const results::SearchProblem& problem);

}  // namespace zwil
