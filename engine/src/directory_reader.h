// The reading half of the walk: lists directories depth first and pre-order, and reads the
// attributes of part of the files, ahead of the search thread that takes the files in. It
// emits segments in the order the walk meets directories and files; everything the caller
// can observe (progress, entries, callbacks) is done by the search thread as it takes them.
#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "directory_set.h"
#include "search_file_system.h"
#include "walk_segment.h"
#include "zwilscan.h"

namespace zwil {

class DirectoryReader {
 public:
  // Gives an empty segment to fill.
  using TakeSegment = std::function<std::unique_ptr<WalkSegment>()>;
  // Takes a filled segment; false stops the walk.
  using EmitSegment = std::function<bool(std::unique_ptr<WalkSegment>)>;

  // At most this many files go into one segment, so a large directory flows in pieces.
  static constexpr std::size_t kFilesPerSegment = 256;

  // Whether the search thread has many segments waiting: the reader then reads the
  // attributes of every file of a segment, else of every second one, so the cost of those
  // system calls flows to whichever thread has time.
  using SearchThreadIsBehind = std::function<bool()>;

  // Waits until the search thread has taken and given back every segment emitted so far, so
  // that the listings they kept open are closed.
  using WaitForSearchThread = std::function<void()>;

  // The walk goes no deeper than this many directories below a root: each level holds a
  // listing open and a frame of the walk's stack.
  static constexpr int kMostDepth = ZWIL_MAX_DEPTH;

  // With `readsAttributes`, each file's attributes are read, by the reader or, for the files
  // the reader leaves, by the search thread. At most `listingBudget` listings are kept open at
  // once where the walk allows it (the directories being listed always stay open). Without
  // `anyPathLength`, a directory whose path with "/*.*" would not fit a PathBuffer is not
  // entered.
  DirectoryReader(const std::atomic<bool>& abortRequested, bool readsAttributes,
                  SearchThreadIsBehind searchThreadIsBehind, TakeSegment take, EmitSegment emit,
                  WaitForSearchThread waitForSearchThread, std::size_t listingBudget,
                  bool anyPathLength, SearchFileSystem& fileSystem);

  // Walks the roots in order; stops early when an abort is requested or a segment is refused.
  void Walk(const std::vector<std::string>& roots);

  // Hands a directory whose link count says it holds no directories to the search thread, when
  // that thread keeps up: the directory's EnterDirectory segment carries its open listing, and
  // the search thread lists it (ListOpened) while this thread walks on. Listing is what costs
  // most in a walk, and such directories are most of a tree.
  void HandOverLeaves() { handsOverLeaves_ = true; }
  // Counts the directories listed in `listed`, shared with the caller, instead of its own.
  void ShareListed(DirectorySet& listed) { listed_ = &listed; }
  // Lists `listing`, the open directory `path` at `depth`, whose EnterDirectory segment the
  // caller has taken; walks its subdirectories as Walk would. False when the walk must stop.
  // `path` may be invalid once this returns.
  bool ListOpened(std::shared_ptr<platform::DirectoryListing> listing, std::string_view path,
                  int depth);

 private:
  // False when the walk must stop.
  // `parent` and `name` locate the directory relative to its parent's listing, when it has one.
  bool WalkDirectory(std::string_view path, int depth,
                     const platform::DirectoryListing* parent = nullptr,
                     const char* name = nullptr);
  // Opens the listing of a directory, waiting for descriptors to come back when the budget is
  // spent or the system has none left; on failure the listing's Error() tells why. Never null.
  std::shared_ptr<platform::DirectoryListing> OpenListing(const platform::DirectoryListing* parent,
                                                          const char* name, const char* path);
  bool EmitPathTooLong(int depth, std::string_view path);
  bool EmitProblem(int depth, ProblemKind kind, int error, std::string_view path);
  bool EmitFiles();
  bool Emit(std::unique_ptr<WalkSegment> segment);

  const std::atomic<bool>& abortRequested_;
  const bool readsAttributes_;
  const bool anyPathLength_;
  SearchFileSystem& fileSystem_;
  SearchThreadIsBehind searchThreadIsBehind_;
  TakeSegment take_;
  EmitSegment emit_;
  WaitForSearchThread waitForSearchThread_;
  const std::size_t listingBudget_;
  // Listings open now, wherever they are held; shared with the listings' deleters.
  std::shared_ptr<std::atomic<std::size_t>> openListings_;
  // The listings open when an open last failed for want of descriptors after every retry
  // (kNoneHeld before any did). While as many or more are open, an open that fails so is
  // retried briefly only.
  static constexpr std::size_t kNoneHeld = static_cast<std::size_t>(-1);
  std::size_t heldWhenExhausted_ = kNoneHeld;
  bool stopped_ = false;
  // The path of the directory being listed; the paths of the directories above it are its first
  // bytes.
  std::string path_;
  // The files of the current directory not yet emitted.
  std::unique_ptr<WalkSegment> files_;
  bool handsOverLeaves_ = false;
  // Directories listed in this walk: a directory reached a second time (a root listed twice,
  // a root inside another, a link back into the tree) is not listed again, so no file is ever
  // its own duplicate and no link loop is followed forever.
  DirectorySet ownListed_;
  DirectorySet* listed_ = &ownListed_;
};

}  // namespace zwil
