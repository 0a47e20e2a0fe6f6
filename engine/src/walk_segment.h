// The walk as the directory reader hands it to the search thread: a sequence of segments in
// exactly the order a depth-first, pre-order walk meets directories and files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/file_system.h"
#include "problem_list.h"

namespace zwil {

// A regular file of a listing.
struct ListedFile {
  std::uint32_t NameOffset = 0;  // where its zero-terminated name starts in WalkSegment::Texts
  std::uint32_t NameLength = 0;
  bool AttributesRead = false;  // the reader read them already
  int AttributesError = 0;      // ... and the read failed with this errno
  platform::FileAttributeData Attributes;
};

struct WalkSegment {
  enum class Kind {
    EnterDirectory,  // a directory is entered: its path is Texts
    Files,           // files of the directory entered last at this depth, in listing order
    PathTooLong,     // a directory (Texts) too long or too deep: it is not entered
    Problem,         // the directory Texts, entered last at this depth, was not listed whole
  };
  Kind What = Kind::Files;
  int Depth = 0;  // 0 for a root
  std::string Texts;
  // EnterDirectory: the directory is listed, by the reader or, where ToList is set, by the
  // search thread through ToList; Identity is the directory's. A directory that is not listed
  // (it could not be opened, or was listed before) shows only its path.
  bool Listed = false;
  platform::DirectoryIdentity Identity;
  std::shared_ptr<platform::DirectoryListing> ToList;
  // A Problem: what failed and the errno; PathTooLong: the errno, or 0 when too deep.
  ProblemKind Failure = ProblemKind::OpenDirectory;
  int Error = 0;
  std::vector<ListedFile> Files;
  // The open listing the files come from, so that attributes can be read relative to it.
  // Without attributes to read, it comes only with a directory's last files, for the search
  // thread to close.
  std::shared_ptr<const platform::DirectoryListing> Listing;

  std::string_view Path() const { return Texts; }
  // The file's name; zero-terminated.
  std::string_view NameOf(const ListedFile& file) const {
    return {Texts.data() + file.NameOffset, file.NameLength};
  }

  // Closes the listings the segment holds, where it is the last to hold them.
  void ReleaseListings() {
    Listing.reset();
    ToList.reset();
  }
  // Texts of more bytes than this are not kept for the segment's next use: a deep walk holds a
  // segment at every level, and each would otherwise keep room for the longest path it held.
  static constexpr std::size_t kKeptTextBytes = 64 * 1024;

  // Empties the segment for reuse, keeping its capacity (but that of a very long path).
  void Reset(Kind what, int depth) {
    What = what;
    Depth = depth;
    if (Texts.capacity() > kKeptTextBytes) {
      std::string().swap(Texts);
    } else {
      Texts.clear();
    }
    Files.clear();
    ReleaseListings();
    Listed = false;
    Identity = {};
    Error = 0;
  }
};

}  // namespace zwil
