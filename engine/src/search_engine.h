// SearchEngine: the one engine object of the library. It keeps the conditions of a search,
// runs the search on a thread of its own and hands out the duplicated files afterwards. The
// search is a line of stages, each a unit of its own that the engine owns and wires together
// (ThreadFileSearch in search_engine.cpp):
//
//   walk, filter, attributes → DuplicateGrouping → ResultSet
//
// The contents criterion adds its stages, on one of two routes chosen by the kind alone:
//
//   grouped after the walk: walk → ChecksumAndProve (each group of equal name and size read
//     once: CRC-32 and byte-for-byte proof) → DuplicateGrouping → ProvedSets (the sets read)
//   grouped as the walk goes: walk → NameSizeCandidates (files whose name and size repeat) →
//     WalkChecksums (CRC-32 of each, CCRC32) → DuplicateGrouping → ProvedSets (byte-for-byte
//     proof of each group, ProveSameContents)
//
// The bytes criterion, whatever the names, groups after the walk in either kind:
//
//   walk → GroupBySize (files whose size repeats, each file once) → ChecksumAndProve (each
//     group read once, for its sets alone) → the sets in the order met → ResultSet
#pragma once

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "byte_proof.h"
#include "checksum_and_prove.h"
#include "directory_pool.h"
#include "directory_reader.h"
#include "duplicate_grouping.h"
#include "entry_store.h"
#include "file_entry.h"
#include "folded_names_ahead.h"
#include "name_folding.h"
#include "name_size_candidates.h"
#include "name_table.h"
#include "problem_list.h"
#include "proved_sets.h"
#include "record_builder.h"
#include "result_set.h"
#include "search_conditions.h"
#include "search_file_system.h"
#include "size_groups.h"
#include "walk_checksums.h"
#include "walk_segment.h"
#include "zwilscan.h"

namespace zwil {

class SearchEngine {
 public:
  SearchEngine();
  // Stops a running search and waits for its thread before anything is released.
  virtual ~SearchEngine();
  SearchEngine(const SearchEngine&) = delete;
  SearchEngine& operator=(const SearchEngine&) = delete;

  // True while the search thread runs: the busy guard of the control functions.
  bool IsActive() const { return Active.load(); }
  bool IsSearching() const { return Searching.load(); }
  // True on the engine's own search thread (in the callback).
  bool IsSearchThread() const { return ThreadHandle.get_id() == std::this_thread::get_id(); }
  // Each engine made in the process has a serial of its own, never reused (an address may be).
  std::uint64_t Serial() const { return serial_; }
  // The serial of the engine whose search thread the caller is on, or 0 on any other thread.
  // A callback that goes on after its engine was destroyed must not reach a newer engine.
  static std::uint64_t SerialOfCallersSearchThread();

  // Opens a new search: clears progress, buckets, results and roots.
  void StartFileSearching();
  void AddSearchDirectory(const char* path);
  void AddSearchExtension(const char* extension);
  void ClearSearchExtension() { Extensions.Clear(); }
  void SetExtensionSearchType(std::int32_t type) { ExtensionSearchType.store(type); }
  // Whether the next searches take paths of any length (walked relative to each parent) or
  // leave out what does not fit a PathBuffer. Set it between searches only.
  void SetAnyPathLength(bool on) { anyPathLength_ = on; }
  // Files smaller than `bytes` are left out of the next searches (counted, nothing more). Set
  // it between searches only.
  void SetMinimumSize(std::int64_t bytes) { minimumSize_ = bytes; }
  // Starts the search thread; false when it could not be started. The modes are those of the
  // name criteria: another mode compares what those do beyond the name, as it always did.
  bool ExecFileSearch(std::int32_t kind, std::int32_t mode, std::int32_t detail,
                      SearchCallback callback) {
    return StartSearchThread(kind, mode, detail, callback, false);
  }
  // The same with ZWIL_MATCH_BYTES as a fourth criterion; the caller checked the arguments.
  bool ExecSearch(std::int32_t kind, std::int32_t mode, std::int32_t detail,
                  SearchCallback callback) {
    return StartSearchThread(kind, mode, detail, callback, mode == ZWIL_MATCH_BYTES);
  }
  void RequestAbort() { AbortRequested.store(true); }

  void CopyCurrentResult(DuplicatedFileInfo& out) const;
  void CopyProgress(SearchInfo& out) const;

  // Records in the results; safe to ask while the search thread adds to them.
  std::size_t ResultCount() const { return results_.Count(); }
  // Moves the cursor to the first record.
  void RewindResults() { results_.Rewind(); }
  // Builds the record at the cursor into `out` and advances; false at the end, and while a
  // search runs (its thread is still changing the results).
  bool NextResult(DuplicatedFileInfo& out);

  // Directory paths stored by the walks since the last search was opened: those of the
  // directories with files taken.
  std::size_t StoredDirectoryCount() const { return VisitedDirectories.Count(); }
  // What the last search could not look at; read it only while no search runs.
  const ProblemList& Problems() const { return problems_; }

  // One record of the numbered sets: the file and the number of its set (1-based).
  using SetRecord = ResultSet::SetRecord;
  // The duplicates of the last search set by set (the proved sets under the contents
  // criterion); read them only while no search runs.
  const ResultSet::SetRecordList& SetRecords() const { return results_.SetRecords(); }
  std::uint32_t SetCount() const { return results_.SetCount(); }

  // Tests make the next thread start fail, as when the system has no thread left.
  static void FailNextThreadStartForTesting() { failNextThreadStart_.store(true); }
  // Tests make the next start of the directory reader's thread fail: the search thread then
  // reads the directories itself.
  static void FailNextReaderStartForTesting() { failNextReaderStart_.store(true); }

  // Tests widen the moment between the search thread's clearing Active and Searching.
  static void PauseAtThreadEndForTesting(std::chrono::microseconds pause) {
    pauseAtThreadEnd_.store(pause);
  }

  // Tests watch or replace the checksum of contents: the function gives false for a file that
  // cannot be read. An empty function restores the engine's own. Set it between searches only.
  using ChecksumFunction = std::function<bool(const char* path, std::uint32_t& crc)>;
  static void SetChecksumFunctionForTesting(ChecksumFunction function);
  // Tests put a file system of their own in the system's place; null restores the system's.
  // Set it between searches only.
  static void SetFileSystemForTesting(SearchFileSystem* fileSystem) {
    fileSystemForTesting_ = fileSystem;
  }

 private:
  // Where the search thread is in the walk.
  struct WalkState {
    // The path of the directory entered last. A directory's path extends its parent's, so the
    // path of the directory entered last at each depth above is the first bytes of it: the walk
    // keeps one path, not one for each depth, however deep it goes.
    std::string Path;
    struct Base {
      std::size_t Length = 0;        // of the directory's path in Path
      const char* Stored = nullptr;  // the path stored once a file of it is taken
    };
    std::vector<Base> Bases;              // the directory entered last at each depth
    int SkippedDepth = -1;                // a directory skipped with its subtree, or -1
    // The directories listed so far in the order they are taken. The reader lists ahead of
    // this thread, and this thread lists what the reader hands over, so only here is a
    // directory reached twice known for certain to be listed first where it is met first.
    DirectorySet Listed;
    // Lists the directories the reader hands over, on this thread; set while the walk runs.
    DirectoryReader* HandOverLister = nullptr;
    bool ListingHandedOver = false;  // the segments taken now come from HandOverLister
  };

  // Clears progress, buckets, results, roots and the directory paths they referred to; keeps
  // the extension filter and the current-file record.
  void ResetSearch();
  bool StartSearchThread(std::int32_t kind, std::int32_t mode, std::int32_t detail,
                         SearchCallback callback, bool sameBytes);

  // The search thread.
  void ThreadFileSearch();
  void WalkRoots();
  // Takes one segment of the walk into the search; false when the walk must stop.
  bool TakeSegment(const WalkSegment& segment);
  // The stored path of the directory entered last at `depth`, stored now if it was not yet;
  // false when no memory is left for it.
  bool StoreDirectory(int depth, std::string_view& stored);
  // `directory` is the stored path of the file's directory (zero-terminated).
  // Takes one file in. With `publishNow` it is counted first and shown as the current file
  // last; otherwise both are left for PublishWalkedFiles. False when it is not shown (its path
  // is too long, or its entry could not be made).
  bool HandleFile(const WalkSegment& segment, const ListedFile& file,
                  const FoldedNamesAhead::Name& folded, std::string_view directory,
                  bool publishNow);
  // Counts the files walked since the last publication and shows `name` of `directory` (when
  // not empty) as the current file.
  void PublishWalkedFiles(std::string_view directory, std::string_view name);
  FileEntry MakeFileInfo(const char* directory, const FoldedNamesAhead::Name& name);
  // The full path of the file `name` of `directory` (a stored directory path), in filePath_.
  std::string_view FilePathOf(std::string_view directory, std::string_view name);
  // The length of that path up to the name.
  std::size_t DirectoryPartLength(std::string_view directory);
  // Whether the walk reports each duplicate it reveals to a callback (only the incremental kind
  // calls one).
  bool CallsBackDuringWalk() const {
    return Callback != nullptr && SearchKind == DuplicateGrouping::kIncremental && !sameBytes_;
  }
  // Each file's size and times are read at the walk.
  bool ReadsAttributes() const {
    return GatherDetails != 0 || CompareMode != ZWIL_MATCH_NAME || minimumSize_ > 0;
  }
  // The files taken in are kept in the order met, to be read once the walk is done.
  bool ReadsCandidatesAfterWalk() const { return ReadsContentsAfterWalk() || sameBytes_; }
  // The contents criterion takes one of two routes, by the kind alone. Grouped after the walk,
  // no file is read during the walk: ChecksumAndProve reads each candidate once, for its
  // checksum and its proof together.
  bool ReadsContentsAfterWalk() const {
    return SearchKind == DuplicateGrouping::kAfterWalk && CompareMode == ZWIL_MATCH_CONTENT;
  }
  // Grouped as the walk goes, the walk reads files for their checksums as it meets them, and
  // the proof reads them again after it.
  bool ChecksumsDuringWalk() const {
    return SearchKind == DuplicateGrouping::kIncremental && CompareMode == ZWIL_MATCH_CONTENT;
  }
  // The stages after the walk, wired.
  // Contents criterion: checksums the file if another of its folded name and size came before
  // it (and that one too, once). Returns the place where the first file of its name and size
  // waits for a second one, or nullptr.
  NameSizeCandidates::Pending* ComputeChecksumWhereNameAndSizeRepeat(FileEntry& entry,
                                                                     const char* fullPath);
  void ChecksumWaitingFile(FileEntry& waiting);
  // Stores the entry, with its status where it was read, and hands it to the grouping (the
  // criteria by name); returns the stored entry, or nullptr in a kind that groups nothing.
  FileEntry* InsertFile(const FileEntry& entry, const FileStatus* status);
  void GroupDuplicates();
  void AppendResult(const FileEntry& entry);
  // Fills the numbered sets from the results; proves them under the contents criterion.
  void BuildSetRecords();
  // Writes each stage's counts as a debug line.
  void ReportStages() const;
  // Checksums and proof in one read of the files of each repeated folded name and size.
  void ChecksumAndProveAfterWalk();
  // The bytes criterion: the files of each repeated size read once, the sets proved made the
  // results in the order met.
  void ProveSameBytesAfterWalk();
  // Reads `groups` through ChecksumAndProve on both cores, showing the file being read in the
  // live record; the sets proved.
  ProvedSets::Sets ReadGroupsAfterWalk(const std::vector<ChecksumAndProve::Group>& groups);
  void ReportToCallback(const FileEntry& entry);
  void PublishCurrentFile(std::string_view name, std::string_view fullPath);
  // Writes the current file; liveRecordsMutex_ is held.
  void WriteCurrentFile(std::string_view name, std::string_view fullPath);
  void SetSearchPath(std::string_view pattern);
  void CountFile();
  void JoinFinishedThread();
  static SearchFileSystem& FileSystem() {
    return fileSystemForTesting_ != nullptr ? *fileSystemForTesting_ : SystemFileSystem();
  }

  // Members in the order of the engine's data model.
  std::vector<std::string> SearchDirectories;
  std::int32_t SearchKind = 0;
  std::int32_t CompareMode = 0;
  std::int32_t GatherDetails = 0;
  DuplicatedFileInfo CurrentResult{};
  ExtensionList Extensions;
  DirectoryPool VisitedDirectories;
  std::atomic<std::int32_t> ExtensionSearchType{0};
  SearchInfo Progress{};
  std::thread ThreadHandle;
  std::atomic<bool> AbortRequested{false};
  std::atomic<bool> Active{false};
  std::atomic<bool> Searching{false};
  SearchCallback Callback = nullptr;
  // The search compares sizes and bytes alone (ZWIL_MATCH_BYTES through ExecSearch).
  bool sameBytes_ = false;
  std::int64_t minimumSize_ = 0;

  // Record builder of the search thread (callbacks).
  RecordBuilder callbackRecords_;
  // Guards CurrentResult and Progress against the caller's copies.
  mutable std::mutex liveRecordsMutex_;
  // How much of CurrentResult's name and path fields the last published file filled.
  std::size_t publishedNameLength_ = 0;
  std::size_t publishedPathLength_ = 0;
  CodePage codePage_ = CodePage::SingleByte;
  // The entries the stages refer to, and their texts; emptied with them.
  EntryStore entries_;
  NameTable entryNames_;
  WalkState walkState_;
  bool anyPathLength_ = false;
  // The path of the file the search thread works on, reused from file to file: its first
  // filePathDirectoryLength_ bytes are the stored directory path filePathDirectory_ and a '/'.
  std::string filePath_;
  const char* filePathDirectory_ = nullptr;
  std::size_t filePathDirectoryLength_ = 0;
  // Files walked and not yet counted in Progress.
  std::uint32_t unpublishedFiles_ = 0;
  // The pattern of the directory entered last, for the progress record.
  std::string patternPath_;
  // The folded names of the files being taken in, made ahead of them.
  FoldedNamesAhead namesAhead_{entryNames_};
  ProblemList problems_;
  // Problems the walk met (those of the later stages follow them in the list).
  std::size_t walkProblems_ = 0;
  // Directories the walk entered.
  std::size_t enteredDirectories_ = 0;
  // The stages after the walk, in the order a file passes them. Grouped as the walk goes:
  NameSizeCandidates nameSizeCandidates_;
  WalkChecksums walkChecksums_{AbortRequested, problems_};
  // Grouped after the walk: the files taken in, read once the walk is done, and the sets of
  // identical files that reading proved.
  std::vector<FileEntry*> candidatesToRead_;
  ChecksumAndProve checksumAndProve_{AbortRequested, problems_};
  ProvedSets::Sets setsProvedByReading_;
  // The bytes criterion: how its candidates were grouped, and the number of files of each set
  // of the results.
  SizeGroups::Counts sizeCounts_;
  std::vector<std::uint32_t> sameBytesSetSizes_;
  // Both.
  DuplicateGrouping grouping_;
  ProvedSets provedSets_{AbortRequested, problems_};
  ResultSet results_;

  const std::uint64_t serial_;

  static std::atomic<bool> failNextThreadStart_;
  static std::atomic<bool> failNextReaderStart_;
  static std::atomic<std::chrono::microseconds> pauseAtThreadEnd_;
  static ChecksumFunction checksumForTesting_;
  static SearchFileSystem* fileSystemForTesting_;
};

}  // namespace zwil
