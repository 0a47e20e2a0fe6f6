// What a search could not look at, read from the engine's problems list.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zwilscan.h"

namespace zwil::results {

struct SearchProblem {
  std::int32_t kind = 0;   // ZWIL_PROBLEM_*
  std::int32_t error = 0;  // errno, 0 where none applies
  std::string path;

  bool operator==(const SearchProblem&) const = default;
};

using ProblemCountFunction = std::int32_t (*)();
using ProblemGetFunction = std::int32_t (*)(std::int32_t, ZwilProblem*, char*, std::uint32_t);

// Reads the whole problems list through `count` and `get` (zwil_problem_count and
// zwil_problem_get), each path in full however long. A list that cannot be read (a search
// still running, no engine) reads as empty.
std::vector<SearchProblem> ReadSearchProblems(ProblemCountFunction count, ProblemGetFunction get);

}  // namespace zwil::results
