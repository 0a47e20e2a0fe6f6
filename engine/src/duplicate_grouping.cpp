// Grouping of the files of a search into duplicates, and the checksums of the contents
// criterion, computed only where a folded name and size repeat.
#include <algorithm>
#include <cstring>

#include "debug_output.h"
#include "result_records.h"
#include "search_engine.h"

namespace zwil {
namespace {

std::uint8_t BucketOf(const FileEntry& entry) {
  return entry.FoldedName.empty() ? 0 : static_cast<std::uint8_t>(entry.FoldedName.front());
}

}  // namespace

void SearchEngine::ComputeChecksumWhereNameAndSizeRepeat(FileEntry& entry, const char* fullPath) {
  if (SearchKind != 0 && SearchKind != 1) return;  // nothing is grouped, so nothing compared
  const std::uint8_t bucket = BucketOf(entry);
  const auto [it, first] = pendingChecksums_.try_emplace(
      NameSizeKey{entry.FoldedName, entry.Size},
      PendingChecksum{bucket, static_cast<std::uint32_t>(NameBuckets[bucket].size()), false});
  if (first) {
    entry.ChecksumPending = true;  // unique so far: read only if a second one arrives
    return;
  }
  if (!it->second.Done) {
    ComputePendingChecksum(it->second);
    it->second.Done = true;
  }
  ComputeChecksum(entry, fullPath);
}

void SearchEngine::ComputeChecksum(FileEntry& entry, const char* fullPath) {
  bool failed = true;
  if (checksumForTesting_) {
    failed = !checksumForTesting_(fullPath, entry.Crc);
    if (failed) entry.Crc = 0xFFFFFFFFu;
  } else {
    entry.Crc = Checksum ? Checksum->file_crc(fullPath, &failed) : 0xFFFFFFFFu;
  }
  entry.ChecksumFailed = failed;
  entry.ChecksumPending = false;
}

void SearchEngine::ComputePendingChecksum(const PendingChecksum& pending) {
  FileEntry& waiting = NameBuckets[pending.Bucket][pending.Index];
  const RecordKey oldKey{waiting.FoldedName, waiting.Size, waiting.Crc, waiting.ChecksumFailed};
  platform::PathBuffer path = {};
  if (platform::JoinPath(path, waiting.Directory, waiting.FileName)) {
    ComputeChecksum(waiting, path);
  } else {
    waiting.Crc = 0xFFFFFFFFu;
    waiting.ChecksumFailed = true;
    waiting.ChecksumPending = false;
  }
  // The incremental kind indexes entries by their whole record: re-key the changed one. It was
  // alone with its name and size, so it is alone with its new key too.
  if (const auto node = incrementalGroups_.extract(oldKey); !node.empty()) {
    incrementalGroups_.try_emplace(
        RecordKey{waiting.FoldedName, waiting.Size, waiting.Crc, waiting.ChecksumFailed},
        IncrementalGroup{waiting, false});
  }
}

void SearchEngine::InsertFile(const FileEntry& entry) {
  switch (SearchKind) {
    case 0:
      InsertIncrementally(entry);
      break;
    case 1:
      NameBuckets[BucketOf(entry)].push_back(entry);
      break;
    default:
      break;  // nothing is grouped
  }
}

void SearchEngine::CatchUpIncrementalIndex(std::uint8_t bucket) {
  // Entries left by an earlier run of this search (without a new start) join the index in the
  // order they were met; so do the results of that run.
  const auto& entries = NameBuckets[bucket];
  for (auto& i = incrementallyIndexed_[bucket]; i < entries.size(); ++i) {
    const FileEntry& e = entries[i];
    incrementalGroups_.try_emplace(RecordKey{e.FoldedName, e.Size, e.Crc, e.ChecksumFailed},
                                   IncrementalGroup{e, false});
  }
  for (; resultsIndexed_ < Results.size(); ++resultsIndexed_) {
    const FileEntry& e = Results[resultsIndexed_];
    incrementalGroups_[RecordKey{e.FoldedName, e.Size, e.Crc, e.ChecksumFailed}] =
        IncrementalGroup{e, true};
  }
}

void SearchEngine::InsertIncrementally(const FileEntry& entry) {
  const std::uint8_t bucket = BucketOf(entry);
  CatchUpIncrementalIndex(bucket);
  const auto [it, first] = incrementalGroups_.try_emplace(
      RecordKey{entry.FoldedName, entry.Size, entry.Crc, entry.ChecksumFailed},
      IncrementalGroup{entry, false});
  if (!first && !entry.ChecksumFailed) {
    IncrementalGroup& group = it->second;
    if (!group.Reported) {
      // The group is new: its earliest file is reported before the one that revealed it.
      group.Reported = true;
      AppendResult(group.First);
      ReportToCallback(group.First);
    }
    AppendResult(entry);
    ReportToCallback(entry);
  }
  NameBuckets[bucket].push_back(entry);
  ++incrementallyIndexed_[bucket];
  resultsIndexed_ = Results.size();
}

void SearchEngine::ReportToCallback(const FileEntry& entry) {
  if (Callback == nullptr) return;
  DuplicatedFileInfo record;
  BuildDuplicatedFileInfo(record, entry);
  Callback(1, &record, &Progress);
}

bool SearchEngine::IsSameFile(const FileEntry& a, const FileEntry& b) const {
  if (a.FoldedName != b.FoldedName) return false;
  if (CompareMode == 0) return true;
  if (a.Size != b.Size) return false;
  if (CompareMode == 1) return true;
  // A file whose contents could not be read is never a duplicate.
  return a.Crc == b.Crc && !a.ChecksumFailed && !b.ChecksumFailed;
}

int SearchEngine::GroupDuplicates() {
  if (SearchKind != 1) return -1;
  for (std::size_t index = 0; index < NameBuckets.size(); ++index) {
    auto& bucket = NameBuckets[index];
    if (bucket.size() < 2) continue;
    std::stable_sort(bucket.begin(), bucket.end(), RecordLess);
    RelocatePendingChecksums(static_cast<std::uint8_t>(index));
    bool noGroupOpen = true;
    for (std::size_t i = 1; i < bucket.size(); ++i) {
      if (IsSameFile(bucket[i - 1], bucket[i])) {
        if (noGroupOpen) {
          AppendResult(bucket[i - 1]);
          noGroupOpen = false;
        }
        AppendResult(bucket[i]);
      } else {
        noGroupOpen = true;
      }
    }
  }
  // The buckets are visited in order of their first byte, so the results are usually sorted
  // already; results left by an earlier run of this search are not.
  if (!std::is_sorted(Results.begin(), Results.end(), RecordLess)) {
    std::stable_sort(Results.begin(), Results.end(), RecordLess);
  }
  resultsIndexed_ = 0;
  incrementallyIndexed_.fill(0);
  incrementalGroups_.clear();
  return 0;
}

void SearchEngine::RelocatePendingChecksums(std::uint8_t bucket) {
  // Sorting moved the entries that still wait for a second file of their name and size.
  if (pendingChecksums_.empty()) return;
  const auto& entries = NameBuckets[bucket];
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (!entries[i].ChecksumPending) continue;
    const auto it = pendingChecksums_.find(NameSizeKey{entries[i].FoldedName, entries[i].Size});
    if (it != pendingChecksums_.end()) it->second.Index = static_cast<std::uint32_t>(i);
  }
}

void SearchEngine::AppendResult(const FileEntry& entry) {
  Results.push_back(entry);
  resultCount_.store(Results.size());
  std::lock_guard lock(liveRecordsMutex_);
  ++Progress.DuplicateCount;
}

}  // namespace zwil
