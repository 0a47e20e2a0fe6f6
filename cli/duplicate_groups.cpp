#include "duplicate_groups.h"

#include <cstring>

#include "file_comparison.h"

namespace zwil::cli {

std::string FullPath(const DuplicatedFileInfo& record) {
  std::string path(record.Directory, ::strnlen(record.Directory, sizeof record.Directory));
  if (!path.empty() && path.back() != '/') path += '/';
  path.append(record.FileName, ::strnlen(record.FileName, sizeof record.FileName));
  return path;
}

std::uint64_t SizeOf(const DuplicatedFileInfo& record) {
  return (std::uint64_t{record.SizeHigh} << 32) | record.SizeLow;
}

bool InSameRun(const DuplicatedFileInfo& a, const DuplicatedFileInfo& b, Match match) {
  return std::strncmp(a.FoldedName, b.FoldedName, sizeof a.FoldedName) == 0 &&
         (match == Match::Name || SizeOf(a) == SizeOf(b));
}

std::vector<Group> SplitIntoRuns(const std::vector<DuplicatedFileInfo>& records, Match match) {
  std::vector<Group> runs;
  for (const auto& record : records) {
    if (runs.empty() || !InSameRun(runs.back().front(), record, match)) runs.emplace_back();
    runs.back().push_back(record);
  }
  return runs;
}

std::vector<Group> SplitByContents(const Group& run, std::vector<std::string>& problems,
                                   std::size_t memoryBudget) {
  // The bytes of the sets' first files are kept in memory up to the budget, so that each file
  // of the run is read once.
  std::vector<Group> sets;
  std::vector<Representative> representatives;
  for (const auto& record : run) {
    const std::string path = FullPath(record);
    bool placed = false;
    bool unreadable = false;
    for (std::size_t i = 0; i < sets.size(); ++i) {
      const Comparison comparison = representatives[i].CompareWith(path);
      if (comparison == Comparison::Equal) {
        sets[i].push_back(record);
        placed = true;
        break;
      }
      if (comparison == Comparison::SecondUnreadable) {
        unreadable = true;
        break;
      }
      // A representative that became unreadable leaves its set as it is.
    }
    if (unreadable || (sets.empty() && !IsReadableRegularFile(path))) {
      problems.push_back("cannot read " + path + ", left out");
    } else if (!placed) {
      sets.push_back(Group{record});
      representatives.emplace_back(path, memoryBudget);
    }
  }
  std::vector<Group> groups;
  for (auto& set : sets) {
    if (set.size() > 1) {
      groups.push_back(std::move(set));
    } else {
      problems.push_back("contents of " + FullPath(set.front()) +
                         " differ from every file of its name and size now, left out");
    }
  }
  return groups;
}

}  // namespace zwil::cli
