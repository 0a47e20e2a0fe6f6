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

}  // namespace zwil
