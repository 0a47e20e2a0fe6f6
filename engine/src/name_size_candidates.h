// The candidates of the contents criterion, found as the walk goes: the files of a search by
// folded name and size. Only files that share both with another can be duplicates, so only they
// need a checksum: the first file of a name and size waits unread until a second one arrives, and
// is then checksummed once, together with every later one.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_map>

#include "file_entry.h"

namespace zwil {

class NameSizeCandidates {
 public:
  // Where the first file of a name and size waits for a second one.
  struct Pending {
    FileEntry* Waiting = nullptr;  // set by the caller once the file is stored
    bool Done = false;             // the checksums of this name and size are under way
  };
  // What a file's arrival asks for.
  struct Arrival {
    // The first file of the name and size, to be checksummed now (once): this file is the
    // second one. Null otherwise, or when the first one was never stored.
    FileEntry* EarlierToChecksum = nullptr;
    // This file needs its checksum: another of its name and size came before it.
    bool ChecksumThis = false;
    // This file is the first of its name and size: store it, then set `Waiting` to the stored
    // file. Stays valid until Clear.
    Pending* FirstOfNameAndSize = nullptr;
  };
  struct Counts {
    std::size_t Files = 0;          // files taken into the index
    std::size_t NamesAndSizes = 0;  // distinct folded names and sizes among them
    std::size_t Repeated = 0;       // names and sizes met more than once
  };

  // Takes `entry` into the index. Its folded name must be a text of the search's name table
  // (equal names, one address). Throws std::bad_alloc.
  Arrival Add(const FileEntry& entry);

  // Forgets every file; the counts start again too.
  void Clear();
  // Starts the counts again, keeping the files (a search run again without a new start).
  void ResetCounts() { counts_ = {}; }
  const Counts& Counted() const { return counts_; }
  // "zwilscan::Index: ..." with the counts.
  std::string DebugLine() const;

 private:
  struct NameSizeKey {
    const char* FoldedName;
    std::int64_t Size;
    bool operator==(const NameSizeKey&) const = default;
  };
  struct NameSizeKeyHash {
    std::size_t operator()(const NameSizeKey& key) const;
  };

  std::unordered_map<NameSizeKey, Pending, NameSizeKeyHash> files_;
  Counts counts_;
};

}  // namespace zwil
