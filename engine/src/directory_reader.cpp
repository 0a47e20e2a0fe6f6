#include "directory_reader.h"

#include <algorithm>
#include <cerrno>
#include <thread>
#include <utility>

#include "descriptor_retry.h"

namespace zwil {
namespace {

// Whether the pattern that names the directory's files, `path` with "/*.*", fits a
// PathBuffer. Kept out of line, so that the buffer is not part of each level of the walk.
[[gnu::noinline]] bool PatternFits(std::string_view path) {
  platform::PathBuffer pattern = {};
  return platform::JoinPath(pattern, path, "*.*");
}

}  // namespace

DirectoryReader::DirectoryReader(const std::atomic<bool>& abortRequested, bool readsAttributes,
                                 SearchThreadIsBehind searchThreadIsBehind, TakeSegment take,
                                 EmitSegment emit, WaitForSearchThread waitForSearchThread,
                                 std::size_t listingBudget, bool anyPathLength,
                                 SearchFileSystem& fileSystem)
    : abortRequested_(abortRequested),
      readsAttributes_(readsAttributes),
      anyPathLength_(anyPathLength),
      fileSystem_(fileSystem),
      searchThreadIsBehind_(std::move(searchThreadIsBehind)),
      take_(std::move(take)),
      emit_(std::move(emit)),
      waitForSearchThread_(std::move(waitForSearchThread)),
      listingBudget_(std::max<std::size_t>(listingBudget, 1)),
      openListings_(std::make_shared<std::atomic<std::size_t>>(0)) {}

void DirectoryReader::Walk(const std::vector<std::string>& roots) {
  for (const std::string& root : roots) {
    if (abortRequested_.load() || !WalkDirectory(root, 0)) break;
  }
}

bool DirectoryReader::Emit(std::unique_ptr<WalkSegment> segment) {
  if (!stopped_ && !emit_(std::move(segment))) stopped_ = true;
  return !stopped_;
}

bool DirectoryReader::EmitPathTooLong(int depth, std::string_view path) {
  auto segment = take_();
  segment->Reset(WalkSegment::Kind::PathTooLong, depth);
  segment->Texts.assign(path);
  // Too deep is a limit of the walk, not an error of the system.
  segment->Error = depth > kMostDepth ? 0 : ENAMETOOLONG;
  return Emit(std::move(segment));
}

bool DirectoryReader::EmitProblem(int depth, ProblemKind kind, int error, std::string_view path) {
  auto segment = take_();
  segment->Reset(WalkSegment::Kind::Problem, depth);
  segment->Texts.assign(path);
  segment->Failure = kind;
  segment->Error = error;
  return Emit(std::move(segment));
}

std::shared_ptr<platform::DirectoryListing> DirectoryReader::OpenListing(
    const platform::DirectoryListing* parent, const char* name, const char* path) {
  if (openListings_->load() >= listingBudget_) waitForSearchThread_();
  // Each listing is counted from its opening until the last segment holding it lets it go,
  // failed attempts included, one for one.
  const auto release = [count = openListings_](platform::DirectoryListing* l) {
    delete l;
    count->fetch_sub(1);
  };
  std::shared_ptr<platform::DirectoryListing> listing;
  const auto open = [&] {
    std::unique_ptr<platform::DirectoryListing> opened =
        fileSystem_.OpenDirectory(parent, name, path);
    openListings_->fetch_add(1);
    listing.reset(opened.release(), release);
    return listing->IsOpen();
  };
  bool opened = open();
  // Once every retry has failed, a long wait is in vain as long as this reader holds as many
  // listings as it did then: it would only stretch the walk out, a directory at a time. A few
  // quick retries still leave room for other threads of the process that close one now.
  const bool exhausted =
      heldWhenExhausted_ != kNoneHeld && openListings_->load() >= heldWhenExhausted_;
  const std::size_t retries = exhausted ? kQuickDescriptorRetries : kDescriptorRetryPauses.size();
  bool waited = false;
  for (std::size_t retry = 0; retry < retries; ++retry) {
    if (opened || !IsOutOfDescriptors(listing->Error()) || abortRequested_.load()) break;
    // The search thread gives back the listings of the segments it has taken; then, if the
    // system still has none, other threads may close theirs.
    if (!std::exchange(waited, true)) {
      waitForSearchThread_();
    } else {
      std::this_thread::sleep_for(kDescriptorRetryPauses[retry]);
    }
    opened = open();
  }
  if (!opened && !exhausted && IsOutOfDescriptors(listing->Error())) {
    heldWhenExhausted_ = openListings_->load();
  }
  return listing;
}

bool DirectoryReader::EmitFiles() {
  if (files_ == nullptr || files_->Files.empty()) return !stopped_;
  if (readsAttributes_) {
    const std::size_t step = searchThreadIsBehind_() ? 1 : 2;
    for (std::size_t i = step - 1; i < files_->Files.size(); i += step) {
      ListedFile& file = files_->Files[i];
      file.AttributesError =
          files_->Listing->ReadAttributes(files_->NameOf(file).data(), file.Attributes);
      file.AttributesRead = true;
    }
  }
  auto next = take_();
  next->Reset(WalkSegment::Kind::Files, files_->Depth);
  next->Listing = files_->Listing;
  return Emit(std::exchange(files_, std::move(next)));
}

bool DirectoryReader::WalkDirectory(std::string_view path, int depth,
                                    const platform::DirectoryListing* parent, const char* name) {
  if (depth > kMostDepth || (!anyPathLength_ && !PatternFits(path))) {
    return EmitPathTooLong(depth, path);
  }

  auto enter = take_();
  enter->Reset(WalkSegment::Kind::EnterDirectory, depth);
  enter->Texts.assign(path);
  std::shared_ptr<platform::DirectoryListing> listing =
      OpenListing(parent, name, enter->Texts.c_str());
  const int openError = listing->IsOpen() ? 0 : listing->Error();
  const bool listed = listing->IsOpen() && listed_->Insert(listing->Identity());
  if (listed) {
    enter->Listed = true;
    enter->Identity = listing->Identity();
  } else {
    listing.reset();  // a directory listed before is not listed again
  }
  if (listed && handsOverLeaves_ && listing->HoldsNoDirectories() && !searchThreadIsBehind_()) {
    enter->ToList = std::move(listing);
    return Emit(std::move(enter));
  }
  if (!Emit(std::move(enter))) return false;
  if (openError != 0 && !abortRequested_.load()) {
    return EmitProblem(depth, ProblemKind::OpenDirectory, openError, path);
  }
  if (!listed) return true;
  return ListOpened(std::move(listing), path, depth);
}

bool DirectoryReader::ListOpened(std::shared_ptr<platform::DirectoryListing> listing,
                                 std::string_view path, int depth) {
  // One path serves the whole walk: a subdirectory's path is this one's with its name joined,
  // and this one's again once the subdirectory is done. So the walk holds one path however
  // deep it goes, not one for each level.
  if (path.data() != path_.data()) path_.assign(path);
  const std::size_t length = path.size();
  auto parentFiles = std::move(files_);
  files_ = take_();
  files_->Reset(WalkSegment::Kind::Files, depth);
  // The search thread reads attributes through the listing of the segments it takes.
  if (readsAttributes_) files_->Listing = listing;
  platform::DirectoryEntry entry;
  bool going = true;
  while (going && listing->Next(entry)) {
    if (entry.Kind == platform::EntryKind::Directory) {
      going = EmitFiles();
      if (going) {
        // Joined as JoinFilePath joins: one '/' between the two, none after an empty path.
        if (length != 0 && path_.back() != '/') path_.push_back('/');
        path_.append(entry.Name);
        going = WalkDirectory(path_, depth + 1, listing.get(), entry.Name);
        path_.resize(length);
      }
    } else if (entry.Kind == platform::EntryKind::RegularFile) {
      ListedFile& file = files_->Files.emplace_back();
      const std::string_view name(entry.Name);
      file.NameOffset = static_cast<std::uint32_t>(files_->Texts.size());
      file.NameLength = static_cast<std::uint32_t>(name.size());
      files_->Texts.append(name).push_back('\0');
      if (files_->Files.size() == kFilesPerSegment) going = EmitFiles();
    }
    // Links to files, FIFOs, sockets and devices are neither counted nor grouped.
    if (abortRequested_.load()) going = false;
  }
  // Closing a directory costs a system call: without attributes to read, the search thread
  // takes that on with the directory's last files when it is keeping up.
  if (!readsAttributes_ && going && !files_->Files.empty() && !searchThreadIsBehind_()) {
    files_->Listing = listing;
  }
  going = going && EmitFiles();
  // A listing that failed part-way is not complete: the entries after the failure are lost.
  if (going && listing->Error() != 0 && !abortRequested_.load()) {
    going = EmitProblem(depth, ProblemKind::ReadDirectory, listing->Error(),
                        std::string_view(path_).substr(0, length));
  }
  files_ = std::move(parentFiles);
  return going;
}

}  // namespace zwil
