#include "contents_pass.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "byte_proof.h"
#include "crc32.h"
#include "file_path.h"
#include "platform/descriptor_limit.h"

namespace zwil {

ContentsPass::ContentsPass(const std::atomic<bool>& stop, ProblemList& problems)
    : stop_(stop), problems_(problems) {}

void ContentsPass::ReadGroup(const Group& group, ProofFileSource& source, const ProofLimits& limits,
                             const Reading& reading, Outcome& outcome) const {
  outcome.Paths.resize(group.size());
  for (std::size_t i = 0; i < group.size(); ++i) {
    JoinFilePath(outcome.Paths[i], group[i]->Directory, group[i]->FileName);
  }
  if (reading) reading(*group.front(), outcome.Paths.front());
  outcome.Proof = ProveSameContents(outcome.Paths, static_cast<std::uint64_t>(group.front()->Size),
                                    source, limits);
  outcome.Done = !outcome.Proof.Stopped;
}

ContentsPass::Sets ContentsPass::Run(const std::vector<Group>& groups, ProofFileSource& source,
                                     std::size_t threads, const Reading& reading) {
  counts_ = {};
  counts_.Ran = true;
  threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(groups.size(), 1));
  ProofLimits limits;
  limits.Stop = &stop_;
  limits.Checksums = true;
  limits.MemoryBudget /= threads;
  // Half the descriptors left, at most the default, shared by the threads: the rest of the
  // process needs some too.
  limits.MostOpenFiles = std::clamp<std::size_t>(platform::FreeDescriptorCount() / 2 / threads, 1,
                                                 limits.MostOpenFiles);

  std::vector<Outcome> outcomes(groups.size());
  std::atomic<std::size_t> next{0};
  // A fault of one thread (no memory left) ends the others' work too, and passes to the caller
  // once every thread has ended: an exception must not leave a thread of its own.
  std::atomic<bool> faulted{false};
  std::exception_ptr failure;
  std::mutex failureMutex;
  const auto work = [&] {
    try {
      for (std::size_t index; (index = next.fetch_add(1)) < groups.size();) {
        if (stop_.load(std::memory_order_relaxed) || faulted.load()) break;
        ReadGroup(groups[index], source, limits, reading, outcomes[index]);
      }
    } catch (...) {
      std::lock_guard lock(failureMutex);
      if (!failure) failure = std::current_exception();
      faulted.store(true);
    }
  };
  std::vector<std::thread> helpers;
  try {
    while (helpers.size() + 1 < threads) helpers.emplace_back(work);
  } catch (const std::system_error&) {
    // Fewer threads than asked for: those that started share the groups.
  }
  work();
  for (auto& helper : helpers) helper.join();
  if (failure) std::rethrow_exception(failure);

  // Each group's findings, in the order of the groups.
  Sets sets;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    const Group& group = groups[g];
    Outcome& outcome = outcomes[g];
    ++counts_.Groups;
    counts_.Files += group.size();
    if (!outcome.Done) {
      // Not read, or not read to the end before a stop.
      counts_.Stopped = true;
      for (FileEntry* entry : group) {
        entry->Crc = CCRC32::kFailure;
        entry->ChecksumFailed = true;
      }
      continue;
    }
    const ProofResult& proof = outcome.Proof;
    for (std::size_t i = 0; i < group.size(); ++i) {
      group[i]->Crc = proof.Checksums[i];
      group[i]->ChecksumFailed = false;
    }
    for (const auto& fault : proof.Faults) {
      FileEntry* entry = group[fault.Index];
      entry->Crc = CCRC32::kFailure;
      entry->ChecksumFailed = true;
      ++counts_.Failed;
      AddProofProblem(problems_, fault, outcome.Paths[fault.Index]);
    }
    for (const auto& set : proof.Sets) {
      auto& files = sets.emplace_back();
      for (const std::size_t index : set) files.push_back(group[index]);
    }
  }
  counts_.Sets = sets.size();
  return sets;
}

std::string ContentsPass::DebugLine() const {
  return "zwilscan::Contents: " + std::to_string(counts_.Groups) + " groups, " +
         std::to_string(counts_.Files) + " files, " + std::to_string(counts_.Failed) + " failed, " +
         std::to_string(counts_.Sets) + " sets" + (counts_.Stopped ? ", stopped" : "");
}

}  // namespace zwil
