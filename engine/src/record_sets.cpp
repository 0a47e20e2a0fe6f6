// The numbered sets of a search: its duplicates set by set, and under the contents criterion
// the proof that the files of a set hold the same bytes.
#include <algorithm>
#include <limits>
#include <numeric>
#include <string>
#include <unordered_map>

#include "debug_output.h"
#include "platform/descriptor_limit.h"
#include "search_engine.h"

namespace zwil {

void SearchEngine::ClearSetRecords() {
  std::vector<SetRecord>().swap(setRecords_);
  setCount_ = 0;
}

void SearchEngine::BuildSetRecords() {
  ClearSetRecords();
  if (SearchKind == 1 && CompareMode != 2) {
    // Nothing to prove: the results in record order are the list, numbered run by run.
    setRecords_.reserve(Results.size());
    for (std::size_t i = 0; i < Results.size(); ++i) {
      const FileEntry& entry = *Results[i];
      if (i == 0 || CompareFoldedNames(*Results[i - 1], entry) != 0 ||
          !IsSameBeyondName(*Results[i - 1], entry)) {
        ++setCount_;
      }
      setRecords_.push_back({&entry, setCount_});
    }
    return;
  }
  std::vector<std::vector<const FileEntry*>> sets;
  if (SearchKind == 1) {
    // The results are in record order: a set is a run of files that group together.
    for (std::size_t i = 0; i < Results.size(); ++i) {
      const FileEntry& entry = *Results[i];
      if (i == 0 || CompareFoldedNames(*Results[i - 1], entry) != 0 ||
          !IsSameBeyondName(*Results[i - 1], entry)) {
        sets.emplace_back();
      }
      sets.back().push_back(&entry);
    }
  } else if (SearchKind == 0) {
    // A group's files were reported as they were met, the groups interleaved: gather each
    // group's files, and order the groups by when their first file was met.
    std::unordered_map<RecordKey, std::size_t, RecordKeyHash> setOf;
    std::vector<std::size_t> firstMet;
    for (const FileEntry* entry : Results) {
      const RecordKey key = KeyOf(*entry);
      const auto [it, fresh] = setOf.try_emplace(key, sets.size());
      if (fresh) {
        const auto group = incrementalGroups_.find(key);
        firstMet.push_back(group != incrementalGroups_.end()
                               ? group->second.FirstMet
                               : std::numeric_limits<std::size_t>::max());
        sets.emplace_back();
      }
      sets[it->second].push_back(entry);
    }
    std::vector<std::size_t> order(sets.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return firstMet[a] < firstMet[b]; });
    std::vector<std::vector<const FileEntry*>> ordered;
    ordered.reserve(sets.size());
    for (const std::size_t index : order) ordered.push_back(std::move(sets[index]));
    sets.swap(ordered);
  }
  if (CompareMode == 2) sets = ProveSets(sets);

  std::size_t total = 0;
  for (const auto& set : sets) total += set.size();
  setRecords_.reserve(total);
  for (const auto& set : sets) {
    ++setCount_;
    for (const FileEntry* entry : set) setRecords_.push_back({entry, setCount_});
  }
}

std::vector<std::vector<const FileEntry*>> SearchEngine::ProveSets(
    const std::vector<std::vector<const FileEntry*>>& groups) {
  ProofFileSource& source = FileSystem().ProofFiles();
  ProofLimits limits;
  limits.Stop = &AbortRequested;
  // Half the descriptors left, at most the default: the rest of the process needs some too.
  limits.MostOpenFiles =
      std::clamp<std::size_t>(platform::FreeDescriptorCount() / 2, 1, limits.MostOpenFiles);
  std::vector<std::vector<const FileEntry*>> proved;
  std::size_t groupCount = 0;
  std::size_t fileCount = 0;
  std::size_t leftOut = 0;
  bool stopped = false;
  std::vector<std::string> paths;
  for (const auto& group : groups) {
    paths.clear();
    for (const FileEntry* entry : group) {
      std::string path(entry->Directory);
      if (path.empty() || path.back() != '/') path.push_back('/');
      path.append(entry->FileName);
      paths.push_back(std::move(path));
    }
    ++groupCount;
    fileCount += group.size();
    const ProofResult result =
        ProveSameContents(paths, static_cast<std::uint64_t>(group.front()->Size), source, limits);
    if (result.Stopped) {
      stopped = true;
      break;
    }
    for (const auto& set : result.Sets) {
      auto& files = proved.emplace_back();
      for (const std::size_t index : set) files.push_back(group[index]);
    }
    leftOut += result.Unmatched.size() + result.Faults.size();
    for (const auto& fault : result.Faults) {
      if (fault.Kind == ProofFault::Changed) {
        problems_.Add(ProblemKind::FileChanged, 0, paths[fault.Index]);
      } else {
        problems_.Add(ProblemKind::ReadContents, fault.Error, paths[fault.Index]);
      }
    }
  }
  DebugOutput("zwilscan::Proof: " + std::to_string(groupCount) + " groups, " +
              std::to_string(fileCount) + " files, " + std::to_string(proved.size()) + " sets, " +
              std::to_string(leftOut) + " left out" + (stopped ? ", stopped" : ""));
  return proved;
}

}  // namespace zwil
