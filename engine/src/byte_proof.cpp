#include "byte_proof.h"

#include <algorithm>
#include <unordered_map>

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

ByteProof::ByteProof(const std::atomic<bool>& stop, ProblemList& problems)
    : stop_(stop), problems_(problems) {}

ByteProof::Sets ByteProof::Prove(const Sets& groups, ProofFileSource& source) {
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
        files.push_back(source.MakeWalked(paths[i], EntryStore::IdentityOf(*group[i])));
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

ByteProof::Sets ByteProof::ProvedElsewhere(const Sets& groups, const Sets& proved,
                                           const std::vector<const FileEntry*>& order,
                                           bool stopped) {
  counts_ = {};
  counts_.Ran = true;
  counts_.Stopped = stopped;
  counts_.Groups = groups.size();
  for (const auto& group : groups) counts_.Files += group.size();
  std::unordered_map<const FileEntry*, std::size_t> position;
  position.reserve(order.size());
  for (std::size_t i = 0; i < order.size(); ++i) position.emplace(order[i], i);
  // Each set in the results' order, and the sets by their first files: the order Prove gives,
  // since each group is a run of the results.
  std::vector<std::vector<std::size_t>> sets;
  std::size_t inSets = 0;
  for (const auto& set : proved) {
    auto& places = sets.emplace_back();
    for (const FileEntry* entry : set) {
      if (const auto found = position.find(entry); found != position.end()) {
        places.push_back(found->second);
      }
    }
    std::sort(places.begin(), places.end());
    if (places.size() < 2) {
      sets.pop_back();
    } else {
      inSets += places.size();
    }
  }
  std::sort(sets.begin(), sets.end(),
            [](const auto& a, const auto& b) { return a.front() < b.front(); });
  Sets ordered;
  ordered.reserve(sets.size());
  for (const auto& places : sets) {
    auto& files = ordered.emplace_back();
    for (const std::size_t place : places) files.push_back(order[place]);
  }
  counts_.Sets = ordered.size();
  counts_.LeftOut = counts_.Files - std::min(counts_.Files, inSets);
  return ordered;
}

std::string ByteProof::DebugLine() const {
  return "zwilscan::Proof: " + std::to_string(counts_.Groups) + " groups, " +
         std::to_string(counts_.Files) + " files, " + std::to_string(counts_.Sets) + " sets, " +
         std::to_string(counts_.LeftOut) + " left out" + (counts_.Stopped ? ", stopped" : "");
}

}  // namespace zwil
