#include "duplicate_grouping.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <numeric>
#include <system_error>
#include <thread>

#include "hash_combine.h"
#include "record_sort.h"

namespace zwil {
namespace {

bool RecordPointerLess(const FileEntry* a, const FileEntry* b) {
  return RecordLess(*a, *b);
}

}  // namespace

std::size_t DuplicateGrouping::RecordKeyHash::operator()(const RecordKey& key) const {
  std::size_t hash = std::hash<const char*>{}(key.FoldedName);
  hash = CombineHash(hash, std::hash<std::int64_t>{}(key.Size));
  return CombineHash(hash, (std::size_t{key.Crc} << 1) | (key.ChecksumFailed ? 1u : 0u));
}

void DuplicateGrouping::Rekey(const RecordKey& old, const FileEntry& entry) {
  // The file was alone with its name and size, so it is alone with its new record too.
  if (auto node = incrementalGroups_.extract(old); !node.empty()) {
    node.key() = RecordKey::Of(entry);
    incrementalGroups_.insert(std::move(node));
  }
}

void DuplicateGrouping::CatchUpIncrementalIndex(std::uint8_t bucket, const Results& results) {
  // Files left by an earlier run of this search (without a new start) join the index in the
  // order they were met; so do the results of that run.
  const auto& entries = buckets_[bucket];
  for (auto& i = incrementallyIndexed_[bucket]; i < entries.size(); ++i) {
    incrementalGroups_.try_emplace(RecordKey::Of(*entries[i]),
                                   IncrementalGroup{entries[i], false, incrementalMet_++});
  }
  for (; resultsIndexed_ < results.size(); ++resultsIndexed_) {
    const FileEntry* e = results[resultsIndexed_];
    incrementalGroups_[RecordKey::Of(*e)] = IncrementalGroup{e, true, incrementalMet_++};
  }
}

DuplicateGrouping::Revealed DuplicateGrouping::AddIncrementally(FileEntry* entry,
                                                                const Results& results) {
  const std::uint8_t bucket = BucketOf(*entry);
  CatchUpIncrementalIndex(bucket, results);
  const auto [it, first] = incrementalGroups_.try_emplace(
      RecordKey::Of(*entry), IncrementalGroup{entry, false, incrementalMet_++});
  Revealed revealed;
  if (!first && !entry->ChecksumFailed) {
    IncrementalGroup& group = it->second;
    if (!group.Reported) {
      // The group is new: its earliest file is reported before the one that revealed it.
      group.Reported = true;
      revealed.GroupFirst = group.First;
      ++counts_.Groups;
      ++counts_.Duplicates;
    }
    revealed.Entry = entry;
    ++counts_.Duplicates;
  }
  buckets_[bucket].push_back(entry);
  ++incrementallyIndexed_[bucket];
  // The caller appends the revealed files: the index covers them already.
  resultsIndexed_ = results.size() + (revealed.GroupFirst != nullptr ? 1 : 0) +
                    (revealed.Entry != nullptr ? 1 : 0);
  return revealed;
}

void DuplicateGrouping::GroupBuckets(std::size_t first, std::size_t last, Results& results,
                                     std::vector<std::uint32_t>& sizes,
                                     const std::function<void(std::size_t added)>& grouped) {
  RecordSorter sorter;
  for (std::size_t b = first; b < last; ++b) {
    std::vector<FileEntry*>& bucket = buckets_[b];
    if (bucket.size() < 2) continue;
    // Equal ranks mean equal folded names, so the names need no comparing here.
    const std::vector<std::uint32_t>& nameRanks = sorter.Sort(bucket, !differBeyondName_);
    const std::size_t before = results.size();
    bool noGroupOpen = true;
    for (std::size_t i = 1; i < bucket.size(); ++i) {
      if (nameRanks[i - 1] == nameRanks[i] && IsSameBeyondName(*bucket[i - 1], *bucket[i])) {
        if (noGroupOpen) {
          results.push_back(bucket[i - 1]);
          noGroupOpen = false;
          sizes.push_back(1);
        }
        results.push_back(bucket[i]);
        ++sizes.back();
      } else {
        noGroupOpen = true;
      }
    }
    grouped(results.size() - before);
  }
}

void DuplicateGrouping::GroupAfterWalk(Results& results,
                                       const std::function<void(std::size_t added)>& grouped) {
  const bool earlierResults = !results.empty();
  // Buckets hold names of different first bytes, so two threads can group two ranges of them
  // side by side: a helper takes the first half of the files, this thread the rest.
  std::size_t total = 0;
  for (const auto& bucket : buckets_) total += bucket.size();
  std::size_t split = 0;
  for (std::size_t half = 0; split < buckets_.size() && half * 2 < total; ++split) {
    half += buckets_[split].size();
  }
  // Each half has room for the most files it can group, and the first half for those of the
  // second too: neither grows by copying, and the second joins the first without a new array.
  std::size_t firstMost = 0;
  std::size_t lastMost = 0;
  for (std::size_t b = 0; b < buckets_.size(); ++b) {
    if (buckets_[b].size() > 1) (b < split ? firstMost : lastMost) += buckets_[b].size();
  }
  Results firstResults;
  std::vector<std::uint32_t> firstSizes;
  firstResults.reserve(firstMost + lastMost);
  firstSizes.reserve((firstMost + lastMost) / 2);
  Results lastResults;
  std::vector<std::uint32_t> lastSizes;
  lastResults.reserve(lastMost);
  lastSizes.reserve(lastMost / 2);
  std::exception_ptr helperFault;
  std::thread helper;
  try {
    helper = std::thread([&] {
      try {
        GroupBuckets(0, split, firstResults, firstSizes, grouped);
      } catch (...) {
        helperFault = std::current_exception();
      }
    });
  } catch (const std::system_error&) {
    GroupBuckets(0, split, firstResults, firstSizes, grouped);
  }
  try {
    GroupBuckets(split, buckets_.size(), lastResults, lastSizes, grouped);
  } catch (...) {
    if (helper.joinable()) helper.join();
    throw;
  }
  if (helper.joinable()) helper.join();
  if (helperFault) std::rethrow_exception(helperFault);
  firstResults.insert(firstResults.end(), lastResults.begin(), lastResults.end());
  firstSizes.insert(firstSizes.end(), lastSizes.begin(), lastSizes.end());
  counts_.Groups += firstSizes.size();
  counts_.Duplicates += firstResults.size();
  if (earlierResults) {
    results.insert(results.end(), firstResults.begin(), firstResults.end());
  } else {
    results.swap(firstResults);
  }
  groupSizes_.clear();
  // The buckets are visited in order of their first byte, so the results are sorted already,
  // unless an earlier run of this search left results of its own.
  if (!earlierResults) {
    groupSizes_.swap(firstSizes);
  } else if (!std::is_sorted(results.begin(), results.end(), RecordPointerLess)) {
    std::stable_sort(results.begin(), results.end(), RecordPointerLess);
  }
  resultsIndexed_ = 0;
  incrementallyIndexed_.fill(0);
  incrementalGroups_.clear();
}

DuplicateGrouping::Sets DuplicateGrouping::SetsOf(const Results& results) const {
  Sets sets;
  if (kind_ == kAfterWalk) {
    // The results are in record order: a set is a run of files that group together.
    for (std::size_t i = 0; i < results.size(); ++i) {
      const FileEntry& entry = *results[i];
      if (i == 0 || StartsSet(*results[i - 1], entry)) sets.emplace_back();
      sets.back().push_back(&entry);
    }
  } else if (kind_ == kIncremental) {
    // A group's files were reported as they were met, the groups interleaved: gather each
    // group's files, and order the groups by when their first file was met.
    std::unordered_map<RecordKey, std::size_t, RecordKeyHash> setOf;
    std::vector<std::size_t> firstMet;
    for (const FileEntry* entry : results) {
      const RecordKey key = RecordKey::Of(*entry);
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
    Sets ordered;
    ordered.reserve(sets.size());
    for (const std::size_t index : order) ordered.push_back(std::move(sets[index]));
    sets.swap(ordered);
  }
  return sets;
}

void DuplicateGrouping::Clear() {
  for (auto& bucket : buckets_) std::vector<FileEntry*>().swap(bucket);
  std::vector<std::uint32_t>().swap(groupSizes_);
  differBeyondName_ = false;
  incrementalGroups_.clear();
  incrementallyIndexed_.fill(0);
  resultsIndexed_ = 0;
  incrementalMet_ = 0;
  counts_ = {};
}

std::string DuplicateGrouping::DebugLine() const {
  return "zwilscan::Grouping: " + std::to_string(counts_.Files) + " files, " +
         std::to_string(counts_.Groups) + " groups, " + std::to_string(counts_.Duplicates) +
         " duplicates";
}

}  // namespace zwil
