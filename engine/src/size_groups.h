// The candidates of the bytes criterion: the files of a search grouped by size alone, whatever
// their names. Only a size that two or more distinct files hold can make a set, so a file whose
// size no other file has is never read. A file met under several names (hard links: one device
// and inode) is one candidate, under the first name met; its other names are left out.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "file_entry.h"

namespace zwil {

struct SizeGroups {
  using Group = std::vector<FileEntry*>;
  // Groups of two or more distinct files of one size above 0, to be read: each in the order its
  // files were met, the groups in the order their first files were met.
  std::vector<Group> ToRead;
  // The distinct empty files, in the order met, when there are two or more: equal without
  // being read. Else empty.
  Group Empty;
  struct Counts {
    std::size_t Files = 0;       // files grouped
    std::size_t Groups = 0;      // groups of one size, empty files included
    std::size_t Candidates = 0;  // distinct files in them
    std::size_t OtherNames = 0;  // names left out as another name of a file met before
    // "zwilscan::Sizes: ..." with the counts.
    std::string DebugLine() const;
  } Counted;
};

// Groups `met`, the files in the order the walk met them, each stored with its status. Throws
// std::bad_alloc.
SizeGroups GroupBySize(const std::vector<FileEntry*>& met);

// Puts `sets` (each in the order its files were met) in the order their first files were met,
// as `met` lists them.
void OrderByFirstMet(std::vector<std::vector<const FileEntry*>>& sets,
                     const std::vector<FileEntry*>& met);

}  // namespace zwil
