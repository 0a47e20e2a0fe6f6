// The search thread's half of the walk: takes the directories and files met by the directory
// reader, in the reader's order, into the search.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

#include "debug_output.h"
#include "directory_reader.h"
#include "file_path.h"
#include "platform/descriptor_limit.h"
#include "search_engine.h"
#include "segment_queue.h"

namespace zwil {
namespace {

// Copies `text` into a zero-filled record field of `width` bytes, keeping a terminator.
template <std::size_t Width>
void CopyField(char (&field)[Width], std::string_view text) {
  const std::size_t length = std::min(text.size(), Width - 1);
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, Width - length);
}

// Writes `text` into a field whose bytes from `used` on are zero, clearing what is left of the
// field's previous text; `used` becomes the new text's length.
template <std::size_t Width>
void ReplaceField(char (&field)[Width], std::string_view text, std::size_t& used) {
  const std::size_t length = std::min(text.size(), Width - 1);
  std::memcpy(field, text.data(), length);
  if (used > length) std::memset(field + length, 0, used - length);
  used = length;
}

// Segments in flight between the reader and the search thread.
constexpr std::size_t kQueuedSegments = 64;

// Listings the walk may keep open with `free` descriptors left: a quarter of them (at least
// eight) stay for the checksums and for the rest of the process.
std::size_t ListingBudget(std::size_t free) {
  if (free <= 16) return std::max<std::size_t>(free / 2, 1);
  return free - std::max<std::size_t>(free / 4, 8);
}

// Stops the reader's thread and waits for it, also when the search thread leaves by a fault.
class ReaderThread {
 public:
  ReaderThread(SegmentQueue& queue, std::thread thread)
      : queue_(queue), thread_(std::move(thread)) {}
  ~ReaderThread() {
    queue_.Cancel();
    thread_.join();
  }
  ReaderThread(const ReaderThread&) = delete;
  ReaderThread& operator=(const ReaderThread&) = delete;

 private:
  SegmentQueue& queue_;
  std::thread thread_;
};

}  // namespace

void SearchEngine::WalkRoots() {
  walkState_ = WalkState{};
  enteredDirectories_ = 0;
  unpublishedFiles_ = 0;
  // Directory paths of an earlier search may have been stored at the same addresses.
  filePathDirectory_ = nullptr;
  const bool readsAttributes = ReadsAttributes();
  // The walk fills the entry store and the name table fast: their fresh blocks are made ready
  // beside it.
  BlockSupply supply;
  supply.Start();
  // However the walk ends, the stores stop taking blocks from the supply, and the names
  // prepared ahead forget the segments they were told of, which are gone with the walk.
  struct SupplyUser {
    SearchEngine& engine;
    ~SupplyUser() {
      engine.entries_.TakeBlocksFrom(nullptr);
      engine.entryNames_.TakeBlocksFrom(nullptr);
      engine.namesAhead_.Forget();
    }
  } supplyUser{*this};
  namesAhead_.Forget();
  entries_.TakeBlocksFrom(&supply);
  entryNames_.TakeBlocksFrom(&supply);
  SegmentQueue queue(kQueuedSegments);
  const std::size_t listingBudget = ListingBudget(platform::FreeDescriptorCount());
  // The directories the reader hands over are listed here, their segments taken at once and
  // reused.
  std::vector<std::unique_ptr<WalkSegment>> spareSegments;
  DirectoryReader handOverLister(
      AbortRequested, readsAttributes, [] { return false; },
      [&] {
        if (spareSegments.empty()) return std::make_unique<WalkSegment>();
        auto segment = std::move(spareSegments.back());
        spareSegments.pop_back();
        return segment;
      },
      [&](std::unique_ptr<WalkSegment> segment) {
        const bool going = TakeSegment(*segment);
        segment->ReleaseListings();
        spareSegments.push_back(std::move(segment));
        return going;
      },
      [] {}, listingBudget, anyPathLength_, FileSystem());
  handOverLister.ShareListed(walkState_.Listed);
  walkState_.HandOverLister = &handOverLister;
  struct ForgetLister {
    WalkState& walk;
    ~ForgetLister() { walk.HandOverLister = nullptr; }
  } forgetLister{walkState_};
  DirectoryReader reader(
      AbortRequested, readsAttributes, [&] { return queue.IsMostlyFull(); },
      [&] { return queue.Take(); },
      [&](std::unique_ptr<WalkSegment> segment) { return queue.Push(std::move(segment)); },
      [&] { queue.WaitUntilDrained(); }, listingBudget, anyPathLength_, FileSystem());
  reader.HandOverLeaves();
  std::thread thread;
  try {
    if (failNextReaderStart_.exchange(false)) {
      throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    }
    thread = std::thread([&] {
      bool faulted = false;
      try {
        reader.Walk(SearchDirectories);
      } catch (...) {
        faulted = true;
      }
      queue.Close(faulted);
    });
  } catch (const std::system_error&) {
    // No second thread: the reader runs on this thread and hands each segment over at once.
    DirectoryReader inlineReader(
        AbortRequested, readsAttributes, [] { return false; },
        [] { return std::make_unique<WalkSegment>(); },
        [&](std::unique_ptr<WalkSegment> segment) { return TakeSegment(*segment); }, [] {},
        listingBudget, anyPathLength_, FileSystem());
    inlineReader.Walk(SearchDirectories);
    return;
  }
  ReaderThread running(queue, std::move(thread));
  // The segment after the one being taken is held already when the reader has queued it, so
  // that the names of its first files are prepared while the last ones before it are taken in.
  std::unique_ptr<WalkSegment> segment = queue.Pop();
  while (segment != nullptr) {
    std::unique_ptr<WalkSegment> next = queue.PopQueued();
    namesAhead_.Expect(segment.get(), next.get());
    if (!TakeSegment(*segment)) return;
    queue.Recycle(std::move(segment));
    segment = next != nullptr ? std::move(next) : queue.Pop();
  }
  if (queue.Faulted()) throw std::runtime_error("directory reader fault");
}

bool SearchEngine::TakeSegment(const WalkSegment& segment) {
  WalkState& walk = walkState_;
  // A directory whose path could not be stored, or that was listed before, is skipped with
  // everything below it.
  if (walk.SkippedDepth >= 0) {
    // The files and the problem of the skipped directory itself are at its depth.
    const bool ofSkipped =
        segment.What == WalkSegment::Kind::Files || segment.What == WalkSegment::Kind::Problem;
    const bool pastSkipped =
        ofSkipped ? segment.Depth < walk.SkippedDepth : segment.Depth <= walk.SkippedDepth;
    if (!pastSkipped) return !AbortRequested.load();
    walk.SkippedDepth = -1;
  }
  if (AbortRequested.load()) return false;
  switch (segment.What) {
    case WalkSegment::Kind::PathTooLong:
      DebugOutput("zwilscan::Directory path too long, not entered");
      problems_.Add(ProblemKind::PathTooLong, segment.Error, segment.Path());
      return true;
    case WalkSegment::Kind::Problem:
      problems_.Add(segment.Failure, segment.Error, segment.Path());
      return true;
    case WalkSegment::Kind::EnterDirectory: {
      ++enteredDirectories_;
      walk.Path.assign(segment.Path());
      SetSearchPath(JoinFilePath(patternPath_, segment.Path(), "*.*"));
      walk.Bases.resize(static_cast<std::size_t>(segment.Depth) + 1);
      walk.Bases.back() = {segment.Path().size(), nullptr};
      // What this thread lists was checked as it was listed; what the reader listed ahead may
      // have been listed here before, through a directory it handed over.
      if (!segment.Listed || walk.ListingHandedOver) return true;
      if (!walk.Listed.Insert(segment.Identity)) {
        walk.SkippedDepth = segment.Depth;
        return true;
      }
      if (segment.ToList == nullptr) return true;
      walk.ListingHandedOver = true;
      const bool going =
          walk.HandOverLister->ListOpened(segment.ToList, segment.Path(), segment.Depth);
      walk.ListingHandedOver = false;
      return going;
    }
    case WalkSegment::Kind::Files: {
      const std::vector<ListedFile>& files = segment.Files;
      std::string_view directory;
      if (!StoreDirectory(segment.Depth, directory)) {
        // Its files cannot be taken, nor those below it.
        walk.SkippedDepth = segment.Depth;
        return true;
      }
      // Where taking a file in is quick, the live records change once a segment, as the same
      // records changed file by file would look to a caller polling them. With a callback that
      // may be called (the kind that groups after the walk never calls it), or a checksum that
      // may take long, each file is counted before it is taken in and shown after.
      const bool publishEachFile = CallsBackDuringWalk() || ChecksumsDuringWalk();
      std::string_view lastShown;
      bool going = true;
      namesAhead_.Begin(segment, codePage_);
      for (std::size_t i = 0; i < files.size() && going; ++i) {
        if (HandleFile(segment, files[i], namesAhead_.Take(i), directory, publishEachFile)) {
          lastShown = segment.NameOf(files[i]);
        }
        going = !AbortRequested.load();
      }
      if (!publishEachFile) PublishWalkedFiles(directory, lastShown);
      return going;
    }
  }
  return true;
}

bool SearchEngine::StoreDirectory(int depth, std::string_view& stored) {
  WalkState::Base& base = walkState_.Bases[static_cast<std::size_t>(depth)];
  if (base.Stored == nullptr) {
    const std::string_view path = std::string_view(walkState_.Path).substr(0, base.Length);
    base.Stored = VisitedDirectories.AddSearchPath(path);
    if (base.Stored == nullptr) {
      DebugOutput("AddSearchPath returns NULL");
      problems_.Add(ProblemKind::OpenDirectory, ENOMEM, path);
      return false;
    }
  }
  stored = {base.Stored, base.Length};
  return true;
}

bool SearchEngine::HandleFile(const WalkSegment& segment, const ListedFile& file,
                              const FoldedNamesAhead::Name& folded, std::string_view directory,
                              bool publishNow) {
  const std::string_view nameView = segment.NameOf(file);
  const char* name = nameView.data();
  if (publishNow) {
    CountFile();
  } else {
    ++unpublishedFiles_;
  }
  if (!anyPathLength_ && DirectoryPartLength(directory) + nameView.size() >= platform::kMaxPath) {
    DebugOutput("zwilscan::File path too long, not taken");
    problems_.Add(ProblemKind::PathTooLong, ENAMETOOLONG, directory, nameView);
    return false;
  }
  if (!IsExcluded(nameView, Extensions, ExtensionSearchType.load())) {
    FileEntry entry;
    try {
      entry = MakeFileInfo(directory.data(), folded);
    } catch (const std::bad_alloc&) {
      DebugOutput("MakeFileInfo returns NULL");
      return false;
    }
    NameSizeCandidates::Pending* firstOfNameAndSize = nullptr;
    bool taken = true;
    FileStatus status;
    bool statusRead = false;
    if (ReadsAttributes()) {
      platform::FileAttributeData attributes;
      const int error = file.AttributesRead ? (attributes = file.Attributes, file.AttributesError)
                                            : segment.Listing->ReadAttributes(name, attributes);
      if (error == 0) {
        // All read at this one moment: the contents are later read by path, and the file read
        // must be the very file met here.
        status = {attributes.CreationTime, attributes.LastAccessTime, attributes.LastWriteTime,
                  attributes.ChangeTime,   attributes.Identity,       attributes.LinkCount};
        statusRead = true;
        entry.Size = static_cast<std::int64_t>((std::uint64_t{attributes.FileSizeHigh} << 32) |
                                               attributes.FileSizeLow);
        // Smaller than the minimum: counted, nothing more, as a file the filter rejects.
        taken = entry.Size >= minimumSize_;
      } else {
        problems_.Add(ProblemKind::ReadAttributes, error, directory, nameView);
        // Without its size the file cannot be matched by size, nor be known to reach the
        // minimum: it is no duplicate.
        taken = CompareMode == ZWIL_MATCH_NAME && minimumSize_ == 0;
      }
      if (taken && ChecksumsDuringWalk()) {
        firstOfNameAndSize =
            ComputeChecksumWhereNameAndSizeRepeat(entry, FilePathOf(directory, nameView).data());
      }
    }
    FileEntry* stored = taken ? InsertFile(entry, statusRead ? &status : nullptr) : nullptr;
    if (stored != nullptr && ReadsCandidatesAfterWalk()) candidatesToRead_.push_back(stored);
    // The first file of its name and size waits for a second one.
    if (firstOfNameAndSize != nullptr) firstOfNameAndSize->Waiting = stored;
  }
  if (publishNow) {
    try {
      PublishCurrentFile(nameView, FilePathOf(directory, nameView));
    } catch (...) {
      DebugOutput("zwilscan::Exception raised by 'callback function call'");
    }
  }
  return true;
}

void SearchEngine::PublishWalkedFiles(std::string_view directory, std::string_view name) {
  const std::string_view fullPath = name.empty() ? name : FilePathOf(directory, name);
  std::lock_guard lock(liveRecordsMutex_);
  Progress.FileCount += std::exchange(unpublishedFiles_, 0);
  if (!name.empty()) WriteCurrentFile(name, fullPath);
}

std::string_view SearchEngine::FilePathOf(std::string_view directory, std::string_view name) {
  filePath_.resize(DirectoryPartLength(directory));
  return filePath_.append(name);
}

std::size_t SearchEngine::DirectoryPartLength(std::string_view directory) {
  // The files of one directory come one after another: its part of the path is written once.
  if (directory.data() != filePathDirectory_) {
    JoinFilePath(filePath_, directory, "");
    filePathDirectory_ = directory.data();
    filePathDirectoryLength_ = filePath_.size();
  }
  return filePathDirectoryLength_;
}

FileEntry SearchEngine::MakeFileInfo(const char* directory, const FoldedNamesAhead::Name& name) {
  FileEntry entry;
  entry.Directory = directory;
  entry.FoldedName = entryNames_.Intern(name.Folded, name.Hash);
  // Only the folded names are shared. A name that folding changes is kept apart: sharing it
  // too would cost a second wait for the index, and such names repeat less.
  entry.FileName =
      name.Changed ? entryNames_.Keep(name.Listed, entry.FoldedName[0]) : entry.FoldedName;
  return entry;
}

void SearchEngine::CountFile() {
  std::lock_guard lock(liveRecordsMutex_);
  ++Progress.FileCount;
}

void SearchEngine::SetSearchPath(std::string_view pattern) {
  std::lock_guard lock(liveRecordsMutex_);
  CopyField(Progress.SearchPath, pattern);
}

void SearchEngine::PublishCurrentFile(std::string_view name, std::string_view fullPath) {
  std::lock_guard lock(liveRecordsMutex_);
  WriteCurrentFile(name, fullPath);
}

void SearchEngine::WriteCurrentFile(std::string_view name, std::string_view fullPath) {
  // Only the name and the path are ever written into the record, so its other bytes stay
  // zero; of these two fields only what the last file wrote needs clearing.
  ReplaceField(CurrentResult.FileName, name, publishedNameLength_);
  ReplaceField(CurrentResult.Directory, fullPath, publishedPathLength_);
}

}  // namespace zwil
