#include "byte_proof.h"

#include <algorithm>

#include "platform/descriptor_limit.h"

namespace zwil {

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
    paths.clear();
    for (const FileEntry* entry : group) {
      std::string path(entry->Directory);
      if (path.empty() || path.back() != '/') path.push_back('/');
      path.append(entry->FileName);
      paths.push_back(std::move(path));
    }
    ++counts_.Groups;
    counts_.Files += group.size();
    const ProofResult result =
        ProveSameContents(paths, static_cast<std::uint64_t>(group.front()->Size), source, limits);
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
      if (fault.Kind == ProofFault::Changed) {
        problems_.Add(ProblemKind::FileChanged, 0, paths[fault.Index]);
      } else {
        problems_.Add(ProblemKind::ReadContents, fault.Error, paths[fault.Index]);
      }
    }
  }
  counts_.Sets = proved.size();
  return proved;
}

std::string ByteProof::DebugLine() const {
  return "zwilscan::Proof: " + std::to_string(counts_.Groups) + " groups, " +
         std::to_string(counts_.Files) + " files, " + std::to_string(counts_.Sets) + " sets, " +
         std::to_string(counts_.LeftOut) + " left out" + (counts_.Stopped ? ", stopped" : "");
}

}  // namespace zwil
