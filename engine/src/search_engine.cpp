#include "search_engine.h"

#include <cstring>
#include <functional>
#include <new>
#include <system_error>

#include "debug_output.h"
#include "hash_combine.h"

namespace zwil {

std::atomic<bool> SearchEngine::failNextThreadStart_{false};
std::atomic<bool> SearchEngine::failNextReaderStart_{false};
std::atomic<std::chrono::microseconds> SearchEngine::pauseAtThreadEnd_{};
SearchEngine::ChecksumFunction SearchEngine::checksumForTesting_;
SearchFileSystem* SearchEngine::fileSystemForTesting_ = nullptr;

void SearchEngine::SetChecksumFunctionForTesting(ChecksumFunction function) {
  checksumForTesting_ = std::move(function);
}

std::size_t SearchEngine::NameSizeKeyHash::operator()(const NameSizeKey& key) const {
  return CombineHash(std::hash<const char*>{}(key.FoldedName), std::hash<std::int64_t>{}(key.Size));
}

std::size_t SearchEngine::RecordKeyHash::operator()(const RecordKey& key) const {
  std::size_t hash = std::hash<const char*>{}(key.FoldedName);
  hash = CombineHash(hash, std::hash<std::int64_t>{}(key.Size));
  return CombineHash(hash, (std::size_t{key.Crc} << 1) | (key.ChecksumFailed ? 1u : 0u));
}

SearchEngine::SearchEngine() {
  // Without a checksum calculator the engine still works; every checksum then fails.
  Checksum.reset(new (std::nothrow) CCRC32());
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
  for (auto& bucket : NameBuckets) std::vector<FileEntry*>().swap(bucket);
  std::vector<const FileEntry*>().swap(Results);
  resultCount_.store(0);
  ResultCursor = 0;
  SearchDirectories.clear();
  entries_.Clear();
  // Nothing refers to the stored directory paths any more once the entries are gone.
  VisitedDirectories.Clear();
  entryNames_.Clear();
  entriesDifferBeyondName_ = false;
  pendingChecksums_.clear();
  incrementalGroups_.clear();
  incrementallyIndexed_.fill(0);
  resultsIndexed_ = 0;
  incrementalMet_ = 0;
  problems_.Clear();
  ClearSetRecords();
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

bool SearchEngine::ExecFileSearch(std::int32_t kind, std::int32_t mode, std::int32_t detail,
                                  SearchCallback callback) {
  JoinFinishedThread();
  SearchKind = kind;
  CompareMode = mode;
  GatherDetails = detail;
  Callback = callback;
  codePage_ = CodePageOfCurrentLocale();
  problems_.Clear();
  ClearSetRecords();
  AbortRequested.store(false);
  Active.store(true);
  try {
    if (failNextThreadStart_.exchange(false)) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    ThreadHandle = std::thread([this] { ThreadFileSearch(); });
  } catch (...) {
    // A caller polling IsSearching must leave its loop, so both flags fall.
    Active.store(false);
    Searching.store(false);
    return false;
  }
  return true;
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
