// Splitting the engine's result records into the groups zwil-cli prints.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "command_line.h"
#include "file_comparison.h"
#include "zwilscan.h"

namespace zwil::cli {

using Group = std::vector<DuplicatedFileInfo>;

// The directory joined with the name.
std::string FullPath(const DuplicatedFileInfo& record);

// The size of a record in bytes.
std::uint64_t SizeOf(const DuplicatedFileInfo& record);

// True when two records belong to one run: one folded name, and for the size and content
// criteria one size.
bool InSameRun(const DuplicatedFileInfo& a, const DuplicatedFileInfo& b, Match match);

// Splits records into runs.
std::vector<Group> SplitIntoRuns(const std::vector<DuplicatedFileInfo>& records, Match match);

// A file of a run that is not in any set, and why.
struct ContentProblem {
  enum class Kind {
    Unreadable,  // could not be opened or read
    Changed,     // gave more or fewer bytes than its size, or is no longer a regular file
    Unmatched,   // its contents differ from every other file of the run
  };
  Kind kind = Kind::Unreadable;
  std::string path;
  int error = 0;  // errno of an unreadable file

  bool operator==(const ContentProblem&) const = default;
};

// The problem as zwil-cli words it, the path escaped: "cannot read /a/b (Permission denied),
// left out".
std::string DescribeContentProblem(const ContentProblem& problem);

struct ContentSets {
  std::vector<Group> groups;
  // Files left out: first those that could not be compared, then those that matched no other,
  // each kind in the order of the run.
  std::vector<ContentProblem> problems;
  // The comparison was stopped: groups and problems are incomplete and not to be shown.
  bool stopped = false;
};

// Splits a run into sets of byte-identical files (the records carry no checksum, so two sets
// of one name and size can stand side by side), in the order of their first files. Each file
// is read once; see PartitionByContents.
ContentSets SplitByContents(const Group& run, const ComparisonLimits& limits = {});

}  // namespace zwil::cli
