#include "proved_sets.h"

#include <algorithm>
#include <unordered_map>
#include <utility>

#include "entry_store.h"
#include "file_path.h"
#include "platform/descriptor_limit.h"

namespace zwil {

void AddProofProblem(ProblemList& problems, const ProofResult::Fault& fault,
                     const std::string& path) {
  if (fault.Kind == ProofFault::Changed) {
    problems.Add(ProblemKind::FileChanged, 0, path);
  } else {
    problems.Add(ProblemKind::ReadContents, fault.Error, path);
  }
}

ProvedSets::ProvedSets(const std::atomic<bool>& stop, ProblemList& problems)
    : stop_(stop), problems_(problems) {}

ProvedSets::Sets ProvedSets::Prove(const Sets& groups, ProofFileSource& source) {
  counts_ = {};
  counts_.Ran = true;
  ProofLimits limits;
  limits.Stop = &stop_;
  // Half the descriptors left, at most the default: the rest of the process needs some too.
  limits.MostOpenFiles =
      std::clamp<std::size_t>(platform::FreeDescriptorCount() / 2, 1, limits.MostOpenFiles);
  Sets proved;
  std::vector<std::string> paths;
  for (const auto& group : groups) {
    const auto size = static_cast<std::uint64_t>(group.front()->Size);
    paths.resize(group.size());
    std::vector<std::unique_ptr<ProofFile>> files;
    for (std::size_t i = 0; i < group.size(); ++i) {
      JoinFilePath(paths[i], group[i]->Directory, group[i]->FileName);
      // Empty files are equal without being opened.
      if (size != 0)
        files.push_back(source.MakeWalked(paths[i], EntryStore::StatusOf(*group[i]).Identity));
    }
    ++counts_.Groups;
    counts_.Files += group.size();
    const ProofResult result = size == 0 ? ProveEmptyFilesSame(group.size(), limits)
                                         : ProveSameContents(std::move(files), size, limits);
    if (result.Stopped) {
      counts_.Stopped = true;
      break;
    }
    for (const auto& set : result.Sets) {
      auto& files = proved.emplace_back();
      for (const std::size_t index : set) files.push_back(group[index]);
    }
    counts_.LeftOut += result.Unmatched.size() + result.Faults.size();
    for (const auto& fault : result.Faults) {
      AddProofProblem(problems_, fault, paths[fault.Index]);
    }
  }
  counts_.Sets = proved.size();
  return proved;
}

ProvedSets::Sets ProvedSets::ProvedElsewhere(const Sets& groups, const Sets& proved, bool stopped) {
  counts_ = {};
  counts_.Ran = true;
  counts_.Stopped = stopped;
  counts_.Groups = groups.size();
  // Where each file is among the groups: its group, then its place in the group. The groups
  // are runs of the results, so this is the results' order, which Prove's sets follow.
  using Place = std::pair<std::size_t, std::size_t>;
  for (const auto& group : groups) counts_.Files += group.size();
  std::unordered_map<const FileEntry*, Place> places;
  places.reserve(counts_.Files);
  for (std::size_t g = 0; g < groups.size(); ++g) {
    for (std::size_t i = 0; i < groups[g].size(); ++i) places.emplace(groups[g][i], Place{g, i});
  }
  // The files of a proved set that a group holds make a set of that group. A set is proved
  // within one group of name and size; a checksum that disagrees with the bytes may still have
  // split it among groups.
  std::vector<std::vector<Place>> sets;
  std::size_t inSets = 0;
  std::vector<Place> found;
  for (const auto& set : proved) {
    found.clear();
    for (const FileEntry* entry : set) {
      if (const auto place = places.find(entry); place != places.end()) {
        found.push_back(place->second);
      }
    }
    std::sort(found.begin(), found.end());
    for (auto first = found.begin(); first != found.end();) {
      const auto last = std::find_if(
          first, found.end(), [&](const Place& place) { return place.first != first->first; });
      if (last - first >= 2) {
        sets.emplace_back(first, last);
        inSets += static_cast<std::size_t>(last - first);
      }
      first = last;
    }
  }
  std::sort(sets.begin(), sets.end(),
            [](const auto& a, const auto& b) { return a.front() < b.front(); });
  Sets ordered;
  ordered.reserve(sets.size());
  for (const auto& set : sets) {
    auto& files = ordered.emplace_back();
    for (const auto& [group, index] : set) files.push_back(groups[group][index]);
  }
  counts_.Sets = ordered.size();
  counts_.LeftOut = counts_.Files - std::min(counts_.Files, inSets);
  return ordered;
}

std::string ProvedSets::DebugLine() const {
  return "zwilscan::Proof: " + std::to_string(counts_.Groups) + " groups, " +
         std::to_string(counts_.Files) + " files, " + std::to_string(counts_.Sets) + " sets, " +
         std::to_string(counts_.LeftOut) + " left out" + (counts_.Stopped ? ", stopped" : "");
}

}  // namespace zwil
