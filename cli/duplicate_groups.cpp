#include "duplicate_groups.h"

#include <cstring>

#include "output_format.h"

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

std::string DescribeContentProblem(const ContentProblem& problem) {
  std::string text;
  switch (problem.kind) {
    case ContentProblem::Kind::Unreadable:
      text = "cannot read " + EscapedText(problem.path);
      if (problem.error != 0) text += std::string(" (") + std::strerror(problem.error) + ")";
      break;
    case ContentProblem::Kind::Changed:
      text = EscapedText(problem.path) + " changed while it was compared";
      break;
    case ContentProblem::Kind::Unmatched:
      text = "contents of " + EscapedText(problem.path) +
             " differ from every file of its name and size now";
      break;
  }
  return text + ", left out";
}

ContentSets SplitByContents(const Group& run, const ComparisonLimits& limits) {
  ContentSets result;
  if (run.empty()) return result;
  std::vector<std::string> paths;
  paths.reserve(run.size());
  for (const auto& record : run) paths.push_back(FullPath(record));
  const ContentPartition partition = PartitionByContents(paths, SizeOf(run.front()), limits);
  if (partition.stopped) {
    result.stopped = true;
    return result;
  }
  for (const auto& set : partition.sets) {
    Group& group = result.groups.emplace_back();
    for (const std::size_t index : set) group.push_back(run[index]);
  }
  for (const auto& fault : partition.faults) {
    const auto kind = fault.kind == FileFault::Unreadable ? ContentProblem::Kind::Unreadable
                                                          : ContentProblem::Kind::Changed;
    result.problems.push_back({kind, paths[fault.index], fault.error});
  }
  for (const std::size_t index : partition.unmatched) {
    result.problems.push_back({ContentProblem::Kind::Unmatched, paths[index], 0});
  }
  return result;
}

}  // namespace zwil::cli
