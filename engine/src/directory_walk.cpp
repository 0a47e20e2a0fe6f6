// The search thread: walks every root depth first and takes each regular file into the search.
#include <algorithm>
#include <cstring>
#include <new>

#include "debug_output.h"
#include "search_engine.h"

namespace zwil {
namespace {

// Copies `text` into a zero-filled record field of `width` bytes, keeping a terminator.
template <std::size_t Width>
void CopyField(char (&field)[Width], std::string_view text) {
  const std::size_t length = std::min(text.size(), Width - 1);
  std::memcpy(field, text.data(), length);
  std::memset(field + length, 0, Width - length);
}

}  // namespace

void SearchEngine::ThreadFileSearch() {
  try {
    walkedDirectories_.clear();
    for (const std::string& root : SearchDirectories) {
      if (AbortRequested.load()) break;
      WalkDirectory(root);
    }
    // An aborted search still groups the files met before the stop.
    if (SearchKind == 1) GroupDuplicates();
  } catch (...) {
    DebugOutput("zwilscan::Exception raised at 'ThreadFileSearch'");
  }
  walkedDirectories_.clear();
  Active.store(false);
  Searching.store(false);
}

int SearchEngine::WalkDirectory(std::string_view path) {
  platform::PathBuffer pattern = {};
  if (!platform::JoinPath(pattern, path, "*.*")) {
    DebugOutput("zwilscan::Directory path too long, not entered");
    return -1;
  }
  const char* base = VisitedDirectories.AddSearchPath(path);
  if (base == nullptr) {
    DebugOutput("AddSearchPath returns NULL");
    return -1;
  }
  SetSearchPath(pattern);

  platform::DirectoryListing listing;
  if (!listing.Open(base)) return 0;
  // A directory reached a second time (a root listed twice, a root inside another, a link
  // back into the tree) is not walked again, so no file is ever its own duplicate.
  if (!walkedDirectories_.insert(listing.Identity()).second) return 0;

  platform::DirectoryEntry entry;
  while (listing.Next(entry)) {
    if (entry.Kind == platform::EntryKind::Directory) {
      platform::PathBuffer child = {};
      if (platform::JoinPath(child, base, entry.Name)) {
        WalkDirectory(child);
      } else {
        DebugOutput("zwilscan::Directory path too long, not entered");
      }
    } else if (entry.Kind == platform::EntryKind::RegularFile) {
      HandleFile(listing, base, entry.Name);
    }
    // Links to files, FIFOs, sockets and devices are neither counted nor grouped.
    if (AbortRequested.load()) return -1;
  }
  return 0;
}

void SearchEngine::HandleFile(const platform::DirectoryListing& listing, const char* directory,
                              const char* name) {
  CountFile();
  platform::PathBuffer fullPath = {};
  if (!platform::JoinPath(fullPath, directory, name)) {
    DebugOutput("zwilscan::File path too long, not taken");
    return;
  }
  const std::string_view nameView(name);
  if (!IsExcluded(nameView, Extensions, ExtensionSearchType.load())) {
    FileEntry entry;
    try {
      entry = MakeFileInfo(directory, nameView);
    } catch (const std::bad_alloc&) {
      DebugOutput("MakeFileInfo returns NULL");
      return;
    }
    if (GatherDetails != 0 || CompareMode != 0) {
      platform::FileAttributeData attributes;
      if (listing.ReadAttributes(name, attributes)) {
        entry.Times = {attributes.CreationTime, attributes.LastAccessTime,
                       attributes.LastWriteTime};
        entry.Size = static_cast<std::int64_t>((std::uint64_t{attributes.FileSizeHigh} << 32) |
                                               attributes.FileSizeLow);
      }
      if (CompareMode == 2) ComputeChecksumWhereNameAndSizeRepeat(entry, fullPath);
    }
    InsertFile(entry);
  }
  try {
    PublishCurrentFile(nameView, fullPath);
  } catch (...) {
    DebugOutput("zwilscan::Exception raised by 'callback function call'");
  }
}

FileEntry SearchEngine::MakeFileInfo(const char* directory, std::string_view name) {
  FileEntry entry;
  entry.Directory = directory;
  if (name.size() >= platform::kMaxPath) name = name.substr(0, platform::kMaxPath - 1);
  entry.FileName = entryTexts_.Store(name).data();
  entry.FoldedName = FoldingKeepsName(name, codePage_)
                         ? entry.FileName
                         : entryTexts_.Store(FoldName(name, codePage_)).data();
  return entry;
}

void SearchEngine::CountFile() {
  std::lock_guard lock(liveRecordsMutex_);
  ++Progress.FileCount;
}

void SearchEngine::SetSearchPath(const char* pattern) {
  std::lock_guard lock(liveRecordsMutex_);
  CopyField(Progress.SearchPath, pattern);
}

void SearchEngine::PublishCurrentFile(std::string_view name, const char* fullPath) {
  std::lock_guard lock(liveRecordsMutex_);
  std::memset(&CurrentResult, 0, sizeof CurrentResult);
  CopyField(CurrentResult.FileName, name);
  CopyField(CurrentResult.Directory, fullPath);
}

}  // namespace zwil
