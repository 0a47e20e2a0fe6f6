#include "checksum_and_prove.h"

#include <algorithm>
#include <deque>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "descriptor_retry.h"
#include "entry_store.h"
#include "file_crc32.h"
#include "file_path.h"
#include "platform/descriptor_limit.h"
#include "proved_sets.h"

namespace zwil {
namespace {

// Puts the checksums of `function` in the place of those computed from the bytes read. A file
// it cannot checksum is a fault, and leaves its set.
void ReplaceChecksums(const FileChecksumFunction& function, const std::vector<std::string>& paths,
                      ProofResult& proof) {
  std::vector<bool> faulted(paths.size(), false);
  for (const auto& fault : proof.Faults) faulted[fault.Index] = true;
  for (std::size_t i = 0; i < paths.size(); ++i) {
    if (faulted[i] || function(paths[i].c_str(), proof.Checksums[i])) continue;
    faulted[i] = true;
    proof.Faults.push_back({i, ProofFault::Unreadable, 0});
  }
  std::sort(proof.Faults.begin(), proof.Faults.end(),
            [](const auto& a, const auto& b) { return a.Index < b.Index; });
  for (auto& set : proof.Sets) std::erase_if(set, [&](std::size_t i) { return faulted[i]; });
  std::erase_if(proof.Sets, [](const auto& set) { return set.size() < 2; });
}

}  // namespace

ChecksumAndProve::ChecksumAndProve(const std::atomic<bool>& stop, ProblemList& problems)
    : stop_(stop), problems_(problems) {}

ChecksumAndProve::Prepared ChecksumAndProve::Prepare(std::size_t index, const Group& group,
                                                     ProofFileSource& source, std::size_t& room,
                                                     Outcome& outcome) {
  Prepared prepared;
  prepared.Index = index;
  outcome.Paths.resize(group.size());
  for (std::size_t i = 0; i < group.size(); ++i) {
    JoinFilePath(outcome.Paths[i], group[i]->Directory, group[i]->FileName);
  }
  // Empty files are equal without being opened.
  if (group.front()->Size == 0) return prepared;
  prepared.Made.reserve(group.size());
  for (std::size_t i = 0; i < group.size(); ++i) {
    ProofFile& file = *prepared.Made.emplace_back(
        source.MakeWalked(outcome.Paths[i], EntryStore::StatusOf(*group[i]).Identity));
    const bool keepOpen = prepared.KeptOpen < room;
    // A file that cannot be opened now is opened again by its first read, which reports it.
    const int error = file.Prepare(keepOpen);
    if (error == 0 && keepOpen && file.IsOpen()) ++prepared.KeptOpen;
    // Out of descriptors, the files ahead keep those they hold and take no more.
    if (IsOutOfDescriptors(error)) room = prepared.KeptOpen;
  }
  room -= prepared.KeptOpen;
  prepared.Bytes = static_cast<std::uint64_t>(group.front()->Size) * group.size();
  return prepared;
}

void ChecksumAndProve::ReadGroup(const Group& group, Files files, const ProofLimits& limits,
                                 const Reading& reading, Outcome& outcome) const {
  if (group.front()->Size == 0) {
    outcome.Proof = ProveEmptyFilesSame(group.size(), limits);
  } else {
    if (reading) reading(*group.front(), outcome.Paths.front());
    outcome.Proof = ProveSameContents(std::move(files),
                                      static_cast<std::uint64_t>(group.front()->Size), limits);
  }
  outcome.Done = !outcome.Proof.Stopped;
}

ChecksumAndProve::Sets ChecksumAndProve::Run(const std::vector<Group>& groups,
                                             ProofFileSource& source, std::size_t threads,
                                             const Reading& reading) {
  counts_ = {};
  counts_.Ran = true;
  threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(groups.size(), 1));
  ProofLimits limits;
  limits.Stop = &stop_;
  limits.Checksums = checksums_;
  // Without checksums to compute, files whose first bytes differ are told apart by one small
  // read: a page each.
  if (!checksums_) limits.FirstBlock = 4096;
  limits.MemoryBudget /= threads;
  // Half the descriptors left, at most the default, shared by the threads: the rest of the
  // process needs some too. An eighth more for the files held ahead of their reading, which
  // with the group being read makes a quarter.
  const std::size_t freeDescriptors = platform::FreeDescriptorCount();
  limits.MostOpenFiles =
      std::clamp<std::size_t>(freeDescriptors / 2 / threads, 1, limits.MostOpenFiles);
  const std::size_t mostAhead = std::min(freeDescriptors / 8 / threads, mostPreparedAhead_);

  std::vector<Outcome> outcomes(groups.size());
  std::atomic<std::size_t> next{0};
  // A fault of one thread (no memory left) ends the others' work too, and passes to the caller
  // once every thread has ended: an exception must not leave a thread of its own.
  std::atomic<bool> faulted{false};
  std::exception_ptr failure;
  std::mutex failureMutex;
  const auto work = [&] {
    try {
      // The groups this thread has claimed, in their order, their files prepared.
      std::deque<Prepared> ahead;
      // Files that may still be kept open ahead.
      std::size_t room = mostAhead;
      std::uint64_t bytesAhead = 0;
      bool claimedAll = false;
      const auto ended = [&] { return stop_.load(std::memory_order_relaxed) || faulted.load(); };
      for (;;) {
        // Claim groups while files may be held open ahead, and at least the one to read next.
        while (!claimedAll && (ahead.empty() || (room > 0 && bytesAhead < mostBytesAhead_)) &&
               !ended()) {
          const std::size_t index = next.fetch_add(1);
          if (index >= groups.size()) {
            claimedAll = true;
          } else {
            ahead.push_back(Prepare(index, groups[index], source, room, outcomes[index]));
            bytesAhead += ahead.back().Bytes;
          }
        }
        if (ahead.empty() || ended()) break;
        Prepared current = std::move(ahead.front());
        ahead.pop_front();
        room += current.KeptOpen;
        bytesAhead -= current.Bytes;
        ReadGroup(groups[current.Index], std::move(current.Made), limits, reading,
                  outcomes[current.Index]);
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
    ProofResult& proof = outcome.Proof;
    if (checksums_) {
      if (replacement_) ReplaceChecksums(replacement_, outcome.Paths, proof);
      for (std::size_t i = 0; i < group.size(); ++i) {
        group[i]->Crc = proof.Checksums[i];
        group[i]->ChecksumFailed = false;
      }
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

std::string ChecksumAndProve::DebugLine() const {
  return "zwilscan::Contents: " + std::to_string(counts_.Groups) + " groups, " +
         std::to_string(counts_.Files) + " files, " + std::to_string(counts_.Failed) + " failed, " +
         std::to_string(counts_.Sets) + " sets" + (counts_.Stopped ? ", stopped" : "");
}

}  // namespace zwil
