#include "search_engine.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <new>
#include <string>
#include <system_error>
#include <thread>

#include "debug_output.h"
#include "file_path.h"

namespace zwil {

std::atomic<bool> SearchEngine::failNextThreadStart_{false};
std::atomic<bool> SearchEngine::failNextReaderStart_{false};
std::atomic<std::chrono::microseconds> SearchEngine::pauseAtThreadEnd_{};
SearchEngine::ChecksumFunction SearchEngine::checksumForTesting_;
SearchFileSystem* SearchEngine::fileSystemForTesting_ = nullptr;

void SearchEngine::SetChecksumFunctionForTesting(ChecksumFunction function) {
  checksumForTesting_ = std::move(function);
}

namespace {

std::atomic<std::uint64_t> lastSerial{0};
// Set on a search thread for its whole life: the serial of the engine that started it.
thread_local std::uint64_t searchThreadSerial = 0;

}  // namespace

SearchEngine::SearchEngine() : serial_(lastSerial.fetch_add(1) + 1) {}

std::uint64_t SearchEngine::SerialOfCallersSearchThread() {
  return searchThreadSerial;
}

SearchEngine::~SearchEngine() {
  AbortRequested.store(true);
  JoinFinishedThread();
}

void SearchEngine::JoinFinishedThread() {
  if (ThreadHandle.joinable()) ThreadHandle.join();
}

void SearchEngine::StartFileSearching() {
  // A search thread that has cleared Active still clears Searching: it must be gone before the
  // new search sets it.
  JoinFinishedThread();
  ResetSearch();
  Searching.store(true);
}

void SearchEngine::ResetSearch() {
  {
    std::lock_guard lock(liveRecordsMutex_);
    Progress = SearchInfo{};
  }
  grouping_.Clear();
  results_.Clear();
  SearchDirectories.clear();
  entries_.Clear();
  // Nothing refers to the stored directory paths any more once the entries are gone.
  VisitedDirectories.Clear();
  entryNames_.Clear();
  nameSizeCandidates_.Clear();
  candidatesToRead_.clear();
  setsProvedByReading_.clear();
  sameBytesSetSizes_.clear();
  problems_.Clear();
}

void SearchEngine::AddSearchDirectory(const char* path) {
  if (path == nullptr) return;
  try {
    SearchDirectories.emplace_back(path);
  } catch (const std::bad_alloc&) {
    // Nothing is stored; the caller is not told.
  }
}

void SearchEngine::AddSearchExtension(const char* extension) {
  if (extension == nullptr) return;
  try {
    Extensions.Add(extension);
  } catch (const std::bad_alloc&) {
    // Nothing is stored; the caller is not told.
  }
}

bool SearchEngine::StartSearchThread(std::int32_t kind, std::int32_t mode, std::int32_t detail,
                                     SearchCallback callback, bool sameBytes) {
  JoinFinishedThread();
  SearchKind = kind;
  CompareMode = mode;
  GatherDetails = detail;
  Callback = callback;
  sameBytes_ = sameBytes;
  codePage_ = CodePageOfCurrentLocale();
  problems_.Clear();
  results_.ClearSets();
  // Files and results left by an earlier run of this search stay; each run counts its own.
  grouping_.SetCriterion(kind, mode);
  // Whichever way the contents are read, a replaced checksum (tests) is asked in its place.
  walkChecksums_.Replace(checksumForTesting_);
  checksumAndProve_.Replace(checksumForTesting_);
  // The bytes criterion reads for its sets alone.
  checksumAndProve_.ComputeChecksums(!sameBytes);
  checksumAndProve_.ResetCounts();
  sizeCounts_ = {};
  nameSizeCandidates_.ResetCounts();
  walkChecksums_.ResetCounts();
  grouping_.ResetCounts();
  provedSets_.ResetCounts();
  AbortRequested.store(false);
  Active.store(true);
  try {
    if (failNextThreadStart_.exchange(false)) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    ThreadHandle = std::thread([this] {
      searchThreadSerial = serial_;
      ThreadFileSearch();
    });
  } catch (...) {
    // A caller polling IsSearching must leave its loop, so both flags fall.
    Active.store(false);
    Searching.store(false);
    return false;
  }
  return true;
}

// The search thread: the stages of the search, one after another (search_engine.h).
void SearchEngine::ThreadFileSearch() {
  walkProblems_ = 0;
  try {
    WalkRoots();
    walkProblems_ = problems_.Count();
    // An aborted search still groups the files met before the stop.
    if (sameBytes_) {
      ProveSameBytesAfterWalk();
    } else {
      if (ReadsContentsAfterWalk()) ChecksumAndProveAfterWalk();
      if (SearchKind == DuplicateGrouping::kAfterWalk) GroupDuplicates();
    }
    BuildSetRecords();
  } catch (...) {
    results_.ClearSets();
    DebugOutput("zwilscan::Exception raised at 'ThreadFileSearch'");
  }
  try {
    ReportStages();
  } catch (...) {
    // Only diagnostics are lost.
  }
  Active.store(false);
  if (const auto pause = pauseAtThreadEnd_.load(); pause.count() > 0) {
    std::this_thread::sleep_for(pause);
  }
  Searching.store(false);
}

bool SearchEngine::NextResult(DuplicatedFileInfo& out) {
  // While a search runs its thread is still changing the results.
  return !Active.load() && results_.Next(out);
}

NameSizeCandidates::Pending* SearchEngine::ComputeChecksumWhereNameAndSizeRepeat(
    FileEntry& entry, const char* fullPath) {
  if (!grouping_.Groups()) return nullptr;  // nothing is grouped or compared
  const NameSizeCandidates::Arrival arrival = nameSizeCandidates_.Add(entry);
  if (arrival.EarlierToChecksum != nullptr) ChecksumWaitingFile(*arrival.EarlierToChecksum);
  if (arrival.ChecksumThis) walkChecksums_.Compute(entry, fullPath);
  return arrival.FirstOfNameAndSize;
}

void SearchEngine::ChecksumWaitingFile(FileEntry& waiting) {
  const RecordKey oldKey = RecordKey::Of(waiting);
  std::string path;
  if (const std::string_view joined = JoinFilePath(path, waiting.Directory, waiting.FileName);
      anyPathLength_ || joined.size() < platform::kMaxPath) {
    walkChecksums_.Compute(waiting, path.c_str());
  } else {
    walkChecksums_.Fail(waiting);
  }
  // The incremental kind indexes files by their whole record.
  grouping_.Rekey(oldKey, waiting);
}

FileEntry* SearchEngine::InsertFile(const FileEntry& entry, const FileStatus* status) {
  // The bytes criterion groups by size once the walk is done: nothing to group here.
  if (sameBytes_) return entries_.Add(entry, status);
  if (!grouping_.Groups()) return nullptr;
  // A stream for each first byte of the folded names, as the grouping's buckets have, so that
  // the entries of a bucket, and of the results that come from it, lie close together.
  FileEntry* stored = entries_.Add(entry, status, static_cast<std::uint8_t>(entry.FoldedName[0]));
  const DuplicateGrouping::Revealed revealed = grouping_.Add(stored, results_.Entries());
  if (revealed.GroupFirst != nullptr) {
    AppendResult(*revealed.GroupFirst);
    ReportToCallback(*revealed.GroupFirst);
  }
  if (revealed.Entry != nullptr) {
    AppendResult(*revealed.Entry);
    ReportToCallback(*revealed.Entry);
  }
  return stored;
}

void SearchEngine::AppendResult(const FileEntry& entry) {
  results_.Append(entry);
  std::lock_guard lock(liveRecordsMutex_);
  ++Progress.DuplicateCount;
}

void SearchEngine::ReportToCallback(const FileEntry& entry) {
  if (Callback == nullptr) return;
  DuplicatedFileInfo record;
  callbackRecords_.BuildDuplicatedFileInfo(record, entry);
  Callback(1, &record, &Progress);
}

void SearchEngine::GroupDuplicates() {
  // The count grows bucket by bucket.
  grouping_.GroupAfterWalk(results_.Entries(), [this](std::size_t added) {
    results_.CountAdded(added);
    std::lock_guard lock(liveRecordsMutex_);
    Progress.DuplicateCount += static_cast<std::uint32_t>(added);
  });
}

void SearchEngine::BuildSetRecords() {
  results_.ClearSets();
  if (sameBytes_) {
    // The results are the proved sets already, one after another.
    results_.NumberSetsOfSizes(sameBytesSetSizes_);
    return;
  }
  if (SearchKind == DuplicateGrouping::kAfterWalk && CompareMode != ZWIL_MATCH_CONTENT) {
    // Nothing to prove: the results in record order are the list, numbered group by group as
    // the grouping found them, or run by run where it grouped only part of them.
    if (!results_.NumberSetsOfSizes(grouping_.GroupSizes())) {
      results_.NumberRuns([this](const FileEntry& previous, const FileEntry& entry) {
        return grouping_.StartsSet(previous, entry);
      });
    }
    return;
  }
  ProvedSets::Sets sets = grouping_.SetsOf(results_.Entries());
  if (ReadsContentsAfterWalk()) {
    sets = provedSets_.ProvedElsewhere(sets, setsProvedByReading_,
                                       checksumAndProve_.Counted().Stopped);
  } else if (CompareMode == ZWIL_MATCH_CONTENT) {
    sets = provedSets_.Prove(sets, FileSystem().ProofFiles());
  }
  results_.NumberSets(sets);
}

void SearchEngine::ChecksumAndProveAfterWalk() {
  // Equal folded names are one text: the files of one name and size become neighbours, in
  // the order the walk met them.
  std::stable_sort(candidatesToRead_.begin(), candidatesToRead_.end(),
                   [](const FileEntry* a, const FileEntry* b) {
                     if (a->FoldedName != b->FoldedName) {
                       return std::less<const char*>{}(a->FoldedName, b->FoldedName);
                     }
                     return a->Size < b->Size;
                   });
  std::vector<ChecksumAndProve::Group> groups;
  // Empty files are equal without being read: their sets are made here, not by the pass.
  ProvedSets::Sets emptySets;
  for (std::size_t first = 0; first < candidatesToRead_.size();) {
    std::size_t last = first + 1;
    while (last < candidatesToRead_.size() &&
           candidatesToRead_[last]->FoldedName == candidatesToRead_[first]->FoldedName &&
           candidatesToRead_[last]->Size == candidatesToRead_[first]->Size) {
      ++last;
    }
    const auto begin = candidatesToRead_.begin() + static_cast<std::ptrdiff_t>(first);
    const auto end = candidatesToRead_.begin() + static_cast<std::ptrdiff_t>(last);
    if (last - first < 2) {
      // Alone in its name and size: never read.
    } else if ((*begin)->Size == 0) {
      for (auto entry = begin; entry != end; ++entry) {
        (*entry)->Crc = 0;
        (*entry)->ChecksumFailed = false;
      }
      emptySets.emplace_back(begin, end);
    } else {
      groups.emplace_back(begin, end);
    }
    first = last;
  }
  setsProvedByReading_ = ReadGroupsAfterWalk(groups);
  // The proof puts the sets in the results' order, wherever they come from here.
  setsProvedByReading_.insert(setsProvedByReading_.end(),
                              std::make_move_iterator(emptySets.begin()),
                              std::make_move_iterator(emptySets.end()));
}

void SearchEngine::ProveSameBytesAfterWalk() {
  SizeGroups groups = GroupBySize(candidatesToRead_);
  sizeCounts_ = groups.Counted;
  ProvedSets::Sets sets = ReadGroupsAfterWalk(groups.ToRead);
  // Empty files are equal without being read.
  if (!groups.Empty.empty()) sets.emplace_back(groups.Empty.begin(), groups.Empty.end());
  groups = {};
  OrderByFirstMet(sets, candidatesToRead_);
  std::vector<FileEntry*>().swap(candidatesToRead_);
  std::size_t added = 0;
  for (const auto& set : sets) added += set.size();
  std::vector<const FileEntry*>& results = results_.Entries();
  results.reserve(results.size() + added);
  sameBytesSetSizes_.reserve(sets.size());
  for (const auto& set : sets) {
    results.insert(results.end(), set.begin(), set.end());
    sameBytesSetSizes_.push_back(static_cast<std::uint32_t>(set.size()));
  }
  results_.CountAdded(added);
  std::lock_guard lock(liveRecordsMutex_);
  Progress.DuplicateCount += static_cast<std::uint32_t>(added);
}

ProvedSets::Sets SearchEngine::ReadGroupsAfterWalk(
    const std::vector<ChecksumAndProve::Group>& groups) {
  // Two threads read: the time goes to reading, checksums and comparing, which both cores share.
  constexpr std::size_t kReadingThreads = 2;
  // The live record shows the file being read, and again the last file walked at the end.
  DuplicatedFileInfo lastWalked;
  CopyCurrentResult(lastWalked);
  const auto reading = [this](const FileEntry& first, const std::string& path) {
    PublishCurrentFile(first.FileName, path);
  };
  ProvedSets::Sets sets =
      checksumAndProve_.Run(groups, FileSystem().ProofFiles(), kReadingThreads, reading);
  PublishCurrentFile(lastWalked.FileName, lastWalked.Directory);
  return sets;
}

void SearchEngine::ReportStages() const {
  std::uint32_t files = 0;
  {
    std::lock_guard lock(liveRecordsMutex_);
    files = Progress.FileCount;
  }
  DebugOutput("zwilscan::Walk: " + std::to_string(enteredDirectories_) + " directories, " +
              std::to_string(files) + " files, " + std::to_string(walkProblems_) + " problems");
  if (sameBytes_) DebugOutput(sizeCounts_.DebugLine());
  if (checksumAndProve_.Counted().Ran) {
    DebugOutput(checksumAndProve_.DebugLine());
  } else if (CompareMode == ZWIL_MATCH_CONTENT) {
    DebugOutput(nameSizeCandidates_.DebugLine());
    DebugOutput(walkChecksums_.DebugLine());
  }
  if (!sameBytes_) DebugOutput(grouping_.DebugLine());
  if (provedSets_.Counted().Ran) DebugOutput(provedSets_.DebugLine());
  DebugOutput(results_.DebugLine());
}

void SearchEngine::CopyCurrentResult(DuplicatedFileInfo& out) const {
  std::lock_guard lock(liveRecordsMutex_);
  std::memcpy(&out, &CurrentResult, sizeof out);
}

void SearchEngine::CopyProgress(SearchInfo& out) const {
  std::lock_guard lock(liveRecordsMutex_);
  std::memcpy(&out, &Progress, sizeof out);
}

}  // namespace zwil
