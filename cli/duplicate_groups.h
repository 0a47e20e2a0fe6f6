// Splitting the engine's result records into the groups zwil-cli prints.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "command_line.h"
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

// Splits a run into sets of byte-identical files (the records carry no checksum, so two sets of
// one name and size can stand side by side). A file that cannot be read, or that no longer
// matches any other file, is left out and described in `problems`. At most `memoryBudget`
// bytes of the files are held at once.
std::vector<Group> SplitByContents(const Group& run, std::vector<std::string>& problems,
                                   std::size_t memoryBudget = std::size_t{256} << 20);

}  // namespace zwil::cli
