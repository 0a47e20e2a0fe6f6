// How zwil-cli and the window word what a search could not look at: one table of what failed,
// by the engine's kind of problem, in zwil-cli's English and in the window's Japanese.
#pragma once

#include <cstddef>
#include <string>

#include "search_problem_list.h"

namespace zwil::results {

enum class ProblemLanguage { English, Japanese };

// What failed, by the problem's kind: "cannot list directory", "ディレクトリを開けません".
// A kind this program does not know is named by its number.
std::string WhatFailed(const SearchProblem& problem, ProblemLanguage language);

// zwil-cli's closing line: "1 place could not be searched", "3 places could not be searched".
std::string UnsearchedPlacesLine(std::size_t count);

// The window's status line addition for `count` problems, "検索できなかった場所：3件"; empty for
// none.
std::string UnsearchedPlacesText(std::size_t count);

// The window's text for a problem: what failed, followed by the system's text for the error when
// there is one, "ディレクトリを開けません：Permission denied". UTF-8.
std::string SearchProblemText(const SearchProblem& problem);

}  // namespace zwil::results
