// The lists of the last search read through the zwil_* functions, the way a caller reads them.
#pragma once

#include <cstdint>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace zwil::testing {

// One record of the numbered sets.
struct SetFile {
  std::uint32_t Set;
  std::string Path;  // directory + "|" + name, as Describe gives it
  bool operator==(const SetFile&) const = default;
};
void PrintTo(const SetFile& file, std::ostream* out);

// Every record of the numbered sets, in order; checks that zwil_set_count agrees.
std::vector<SetFile> ReadSets();

// The files of each set, whatever the sets' numbers: for searches whose kinds order their
// results differently.
std::set<std::vector<std::string>> FilesOfSets(const std::vector<SetFile>& sets);

// One problem of the problems list.
struct FoundProblem {
  std::int32_t Kind;
  std::int32_t Error;
  std::string Path;
  bool operator==(const FoundProblem&) const = default;
};
void PrintTo(const FoundProblem& problem, std::ostream* out);

// Every problem of the last search, in order.
std::vector<FoundProblem> ReadProblems();

}  // namespace zwil::testing
