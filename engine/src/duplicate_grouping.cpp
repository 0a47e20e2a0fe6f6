// Grouping of the files of a search into duplicates, and the checksums of the contents
// criterion, computed only where a folded name and size repeat.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <exception>
#include <system_error>
#include <thread>

#include "debug_output.h"
#include "descriptor_retry.h"
#include "file_path.h"
#include "record_sort.h"
#include "result_records.h"
#include "search_engine.h"

namespace zwil {
namespace {

std::uint8_t BucketOf(const FileEntry& entry) {
  return static_cast<std::uint8_t>(entry.FoldedName[0]);
}

bool RecordPointerLess(const FileEntry* a, const FileEntry* b) {
  return RecordLess(*a, *b);
}

}  // namespace

SearchEngine::RecordKey SearchEngine::KeyOf(const FileEntry& entry) {
  return {entry.FoldedName, entry.Size, entry.Crc, entry.ChecksumFailed};
}

SearchEngine::PendingChecksum* SearchEngine::ComputeChecksumWhereNameAndSizeRepeat(
    FileEntry& entry, const char* fullPath) {
  if (SearchKind != 0 && SearchKind != 1) return nullptr;  // nothing is grouped or compared
  const auto [it, first] = pendingChecksums_.try_emplace(NameSizeKey{entry.FoldedName, entry.Size});
  PendingChecksum& pending = it->second;
  if (first) return &pending;  // unique so far: read only if a second one arrives
  if (!pending.Done) {
    ComputePendingChecksum(*pending.Waiting);
    pending.Done = true;
  }
  ComputeChecksum(entry, fullPath);
  return nullptr;
}

void SearchEngine::ComputeChecksum(FileEntry& entry, const char* fullPath) {
  ChecksumOutcome outcome;
  if (checksumForTesting_) {
    if (!checksumForTesting_(fullPath, entry.Crc)) outcome.Failure = ChecksumFailure::Unreadable;
  } else if (Checksum) {
    // Out of descriptors, the file is tried again while the walk gives some back.
    entry.Crc = Checksum->file_crc(fullPath, entry.Size, &AbortRequested, outcome);
    for (const auto pause : kDescriptorRetryPauses) {
      if (!IsOutOfDescriptors(outcome.Error) || AbortRequested.load()) break;
      std::this_thread::sleep_for(pause);
      entry.Crc = Checksum->file_crc(fullPath, entry.Size, &AbortRequested, outcome);
    }
  } else {
    outcome = {ChecksumFailure::Unreadable, ENOMEM};
  }
  entry.ChecksumFailed = outcome.Failure != ChecksumFailure::None;
  if (!entry.ChecksumFailed) return;
  entry.Crc = 0xFFFFFFFFu;
  // A stopped search is not a failure to read: the user asked for the stop.
  if (outcome.Failure == ChecksumFailure::Changed) {
    problems_.Add(ProblemKind::FileChanged, 0, fullPath);
  } else if (outcome.Failure == ChecksumFailure::Unreadable) {
    problems_.Add(ProblemKind::ReadContents, outcome.Error, fullPath);
  }
}

void SearchEngine::ComputePendingChecksum(FileEntry& waiting) {
  const RecordKey oldKey = KeyOf(waiting);
  std::string path;
  if (const std::string_view joined = JoinFilePath(path, waiting.Directory, waiting.FileName);
      anyPathLength_ || joined.size() < platform::kMaxPath) {
    ComputeChecksum(waiting, path.c_str());
  } else {
    waiting.Crc = 0xFFFFFFFFu;
    waiting.ChecksumFailed = true;
  }
  // The incremental kind indexes entries by their whole record: re-key the changed one. It was
  // alone with its name and size, so it is alone with its new key too.
  if (auto node = incrementalGroups_.extract(oldKey); !node.empty()) {
    node.key() = KeyOf(waiting);
    incrementalGroups_.insert(std::move(node));
  }
}

FileEntry* SearchEngine::InsertFile(const FileEntry& entry) {
  if (SearchKind != 0 && SearchKind != 1) return nullptr;  // nothing is grouped
  FileEntry* stored = entries_.Add(entry);
  if (entry.Size != 0 || entry.Crc != 0 || entry.ChecksumFailed) entriesDifferBeyondName_ = true;
  if (SearchKind == 0) {
    InsertIncrementally(stored);
  } else {
    NameBuckets[BucketOf(*stored)].push_back(stored);
  }
  return stored;
}

void SearchEngine::CatchUpIncrementalIndex(std::uint8_t bucket) {
  // Entries left by an earlier run of this search (without a new start) join the index in the
  // order they were met; so do the results of that run.
  const auto& entries = NameBuckets[bucket];
  for (auto& i = incrementallyIndexed_[bucket]; i < entries.size(); ++i) {
    incrementalGroups_.try_emplace(KeyOf(*entries[i]),
                                   IncrementalGroup{entries[i], false, incrementalMet_++});
  }
  for (; resultsIndexed_ < Results.size(); ++resultsIndexed_) {
    const FileEntry* e = Results[resultsIndexed_];
    incrementalGroups_[KeyOf(*e)] = IncrementalGroup{e, true, incrementalMet_++};
  }
}

void SearchEngine::InsertIncrementally(FileEntry* entry) {
  const std::uint8_t bucket = BucketOf(*entry);
  CatchUpIncrementalIndex(bucket);
  const auto [it, first] = incrementalGroups_.try_emplace(
      KeyOf(*entry), IncrementalGroup{entry, false, incrementalMet_++});
  if (!first && !entry->ChecksumFailed) {
    IncrementalGroup& group = it->second;
    if (!group.Reported) {
      // The group is new: its earliest file is reported before the one that revealed it.
      group.Reported = true;
      AppendResult(*group.First);
      ReportToCallback(*group.First);
    }
    AppendResult(*entry);
    ReportToCallback(*entry);
  }
  NameBuckets[bucket].push_back(entry);
  ++incrementallyIndexed_[bucket];
  resultsIndexed_ = Results.size();
}

void SearchEngine::ReportToCallback(const FileEntry& entry) {
  if (Callback == nullptr) return;
  DuplicatedFileInfo record;
  callbackRecords_.BuildDuplicatedFileInfo(record, entry);
  Callback(1, &record, &Progress);
}

bool SearchEngine::IsSameBeyondName(const FileEntry& a, const FileEntry& b) const {
  if (CompareMode == 0) return true;
  if (a.Size != b.Size) return false;
  if (CompareMode == 1) return true;
  // A file whose contents could not be read is never a duplicate.
  return a.Crc == b.Crc && !a.ChecksumFailed && !b.ChecksumFailed;
}

void SearchEngine::GroupBuckets(std::size_t first, std::size_t last,
                                std::vector<const FileEntry*>& results) {
  for (std::size_t b = first; b < last; ++b) {
    std::vector<FileEntry*>& bucket = NameBuckets[b];
    if (bucket.size() < 2) continue;
    // Equal ranks mean equal folded names, so the names need no comparing here.
    const std::vector<std::uint32_t> nameRanks =
        SortInRecordOrder(bucket, !entriesDifferBeyondName_);
    const std::size_t before = results.size();
    bool noGroupOpen = true;
    for (std::size_t i = 1; i < bucket.size(); ++i) {
      if (nameRanks[i - 1] == nameRanks[i] && IsSameBeyondName(*bucket[i - 1], *bucket[i])) {
        if (noGroupOpen) {
          results.push_back(bucket[i - 1]);
          noGroupOpen = false;
        }
        results.push_back(bucket[i]);
      } else {
        noGroupOpen = true;
      }
    }
    // The count grows bucket by bucket.
    const std::size_t added = results.size() - before;
    resultCount_.fetch_add(added);
    std::lock_guard lock(liveRecordsMutex_);
    Progress.DuplicateCount += static_cast<std::uint32_t>(added);
  }
}

int SearchEngine::GroupDuplicates() {
  if (SearchKind != 1) return -1;
  const bool earlierResults = !Results.empty();
  // Buckets hold names of different first bytes, so two threads can group two ranges of them
  // side by side: a helper takes the first half of the entries, this thread the rest.
  std::size_t total = 0;
  for (const auto& bucket : NameBuckets) total += bucket.size();
  std::size_t split = 0;
  for (std::size_t half = 0; split < NameBuckets.size() && half * 2 < total; ++split) {
    half += NameBuckets[split].size();
  }
  std::vector<const FileEntry*> firstResults;
  std::exception_ptr helperFault;
  std::thread helper;
  try {
    helper = std::thread([&] {
      try {
        GroupBuckets(0, split, firstResults);
      } catch (...) {
        helperFault = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    GroupBuckets(0, split, firstResults);
  }
  std::vector<const FileEntry*> lastResults;
  try {
    GroupBuckets(split, NameBuckets.size(), lastResults);
  } catch (...) {
    if (helper.joinable()) helper.join();
    throw;
  }
  if (helper.joinable()) helper.join();
  if (helperFault) std::rethrow_exception(helperFault);
  Results.insert(Results.end(), firstResults.begin(), firstResults.end());
  Results.insert(Results.end(), lastResults.begin(), lastResults.end());
  // The buckets are visited in order of their first byte, so the results are sorted already,
  // unless an earlier run of this search left results of its own.
  if (earlierResults && !std::is_sorted(Results.begin(), Results.end(), RecordPointerLess)) {
    std::stable_sort(Results.begin(), Results.end(), RecordPointerLess);
  }
  resultsIndexed_ = 0;
  incrementallyIndexed_.fill(0);
  incrementalGroups_.clear();
  return 0;
}

void SearchEngine::AppendResult(const FileEntry& entry) {
  Results.push_back(&entry);
  resultCount_.store(Results.size());
  std::lock_guard lock(liveRecordsMutex_);
  ++Progress.DuplicateCount;
}

}  // namespace zwil
