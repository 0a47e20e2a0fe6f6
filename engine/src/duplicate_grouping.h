// The grouping stage: the files taken into a search, in buckets by the first byte of their
// folded names, grouped into duplicates by the search's criterion. The incremental kind groups
// each file as it arrives, by its whole record; the other kind groups all buckets once the walk
// is done. Either way the duplicates come out as results in record order of their groups.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "file_entry.h"

namespace zwil {

// A file's whole record: files of equal records are duplicates in the incremental kind.
struct RecordKey {
  const char* FoldedName;
  std::int64_t Size;
  std::uint32_t Crc;
  bool ChecksumFailed;
  bool operator==(const RecordKey&) const = default;
  static RecordKey Of(const FileEntry& entry) {
    return {entry.FoldedName, entry.Size, entry.Crc, entry.ChecksumFailed};
  }
};

class DuplicateGrouping {
 public:
  using Results = std::vector<const FileEntry*>;
  using Sets = std::vector<std::vector<const FileEntry*>>;
  // Kinds of search.
  static constexpr std::int32_t kIncremental = 0;  // groups as the files arrive
  static constexpr std::int32_t kAfterWalk = 1;    // groups once the walk is done
  // Files that a file's arrival made results, in the order they join the results; null where
  // none.
  struct Revealed {
    const FileEntry* GroupFirst = nullptr;  // the earliest file of a group new with this file
    const FileEntry* Entry = nullptr;       // the file itself
  };
  struct Counts {
    std::size_t Files = 0;       // files taken in
    std::size_t Groups = 0;      // groups found
    std::size_t Duplicates = 0;  // files of these groups
  };

  // The kind of search (kIncremental, kAfterWalk or another, which groups nothing) and the
  // comparison beyond the folded name (0 none, 1 the size, 2 the size and the checksum).
  void SetCriterion(std::int32_t kind, std::int32_t mode) {
    kind_ = kind;
    mode_ = mode;
  }
  // The kind groups files: Add may be called.
  bool Groups() const { return kind_ == kIncremental || kind_ == kAfterWalk; }

  // Takes a stored file into the buckets; its folded name must be a text of the search's name
  // table. In the incremental kind, returns the files it makes duplicates: the caller appends
  // them to `results` (GroupFirst before Entry) before the next call. Throws std::bad_alloc.
  Revealed Add(FileEntry* entry, const Results& results) {
    ++counts_.Files;
    if (entry->Size != 0 || entry->Crc != 0 || entry->ChecksumFailed) differBeyondName_ = true;
    if (kind_ == kIncremental) return AddIncrementally(entry, results);
    buckets_[BucketOf(*entry)].push_back(entry);
    return {};
  }
  // A file's checksum was computed after Add: its record changed from `old`.
  void Rekey(const RecordKey& old, const FileEntry& entry);

  // After the walk: adds the groups of the buckets to `results` in record order. Two threads
  // share the buckets; each calls `grouped` with the number of files it added, bucket by
  // bucket, so that a caller can show the count grow.
  void GroupAfterWalk(Results& results, const std::function<void(std::size_t added)>& grouped);
  // The number of files of each group the last GroupAfterWalk added, in the order of the
  // results, when those groups are all the results there are; else empty.
  const std::vector<std::uint32_t>& GroupSizes() const { return groupSizes_; }

  // The duplicate sets of `results` (which this grouping made): under kAfterWalk each run of
  // files that group together; under kIncremental each group's files gathered, the groups in
  // the order their first files were met. None in another kind.
  Sets SetsOf(const Results& results) const;
  // Under kAfterWalk: `entry`, following `previous` in the results, begins a new set.
  bool StartsSet(const FileEntry& previous, const FileEntry& entry) const {
    return CompareFoldedNames(previous, entry) != 0 || !IsSameBeyondName(previous, entry);
  }

  // Forgets every file (of a new search).
  void Clear();
  void ResetCounts() { counts_ = {}; }
  const Counts& Counted() const { return counts_; }
  // "zwilscan::Grouping: ..." with the counts.
  std::string DebugLine() const;

 private:
  // A group of equal records in the incremental kind.
  struct IncrementalGroup {
    const FileEntry* First = nullptr;  // the earliest file met of the group
    bool Reported = false;             // the group's files are in the results
    std::size_t FirstMet = 0;          // when First was met, counted in files indexed
  };
  struct RecordKeyHash {
    std::size_t operator()(const RecordKey& key) const;
  };
  static std::uint8_t BucketOf(const FileEntry& entry) {
    return static_cast<std::uint8_t>(entry.FoldedName[0]);
  }
  // The duplicate test of the criterion for two files whose folded names are equal.
  bool IsSameBeyondName(const FileEntry& a, const FileEntry& b) const {
    if (mode_ == 0) return true;
    if (a.Size != b.Size) return false;
    if (mode_ == 1) return true;
    // A file whose contents could not be read is never a duplicate.
    return a.Crc == b.Crc && !a.ChecksumFailed && !b.ChecksumFailed;
  }
  Revealed AddIncrementally(FileEntry* entry, const Results& results);
  void CatchUpIncrementalIndex(std::uint8_t bucket, const Results& results);
  // Groups the buckets [first, last) into `results`; the number of files of each group goes
  // into `sizes`.
  void GroupBuckets(std::size_t first, std::size_t last, Results& results,
                    std::vector<std::uint32_t>& sizes,
                    const std::function<void(std::size_t added)>& grouped);

  std::int32_t kind_ = kIncremental;
  std::int32_t mode_ = 0;
  std::array<std::vector<FileEntry*>, 256> buckets_;
  // Some file has a size, a checksum or a failed checksum: the record order must look past the
  // names.
  bool differBeyondName_ = false;
  // Incremental kind: the groups by record, and how much of the buckets and results they cover.
  std::unordered_map<RecordKey, IncrementalGroup, RecordKeyHash> incrementalGroups_;
  std::array<std::size_t, 256> incrementallyIndexed_{};
  std::size_t resultsIndexed_ = 0;
  std::size_t incrementalMet_ = 0;
  std::vector<std::uint32_t> groupSizes_;
  Counts counts_;
};

}  // namespace zwil
