// Sorting file entries into the record order.
#pragma once

#include <cstdint>
#include <vector>

#include "file_entry.h"

namespace zwil {

// Sorts `entries` in record order, keeping entries that are equal as records in their present
// order (a stable sort). The folded names must be texts of one NameTable, whose tags must be
// 0: equal names are then one text, each distinct name is compared as text only once, and the
// entries are placed by their name's rank in one counting pass. The tags are 0 again after.
// Returns the rank of each entry's folded name, position by position: equal ranks, equal
// names. With `onlyNamesDiffer` the caller knows that size, checksum and failure are alike in
// every entry, and entries of one name are not compared further.
std::vector<std::uint32_t> SortInRecordOrder(std::vector<FileEntry*>& entries,
                                             bool onlyNamesDiffer = false);

// SortInRecordOrder for one bucket after another: the working arrays are kept from one sort to
// the next, so that sorting many buckets does not take fresh memory for each of them.
class RecordSorter {
 public:
  // As SortInRecordOrder; the ranks returned are valid until the next Sort.
  const std::vector<std::uint32_t>& Sort(std::vector<FileEntry*>& entries,
                                         bool onlyNamesDiffer = false);

 private:
  // A name's number with its first sixteen bytes as two numbers that order like the bytes.
  struct NameKey {
    std::uint64_t Leading;
    std::uint64_t Following;
    std::uint32_t Id;
  };

  std::vector<const char*> names_;      // the distinct names, numbered in the order met
  std::vector<std::uint32_t> nameOf_;   // each entry's name number, then its name's rank
  std::vector<NameKey> byName_;         // the names in rank order
  std::vector<std::uint32_t> rankOf_;   // each name number's rank
  std::vector<std::size_t> next_;       // each rank's next place in sorted_
  std::vector<FileEntry*> sorted_;      // the entries in their new order
  std::vector<std::uint32_t> ranks_;    // the rank at each place of sorted_
};

}  // namespace zwil
