// Sorting file entries into the record order.
#pragma once

#include <cstdint>
#include <vector>

#include "file_entry.h"

namespace zwil {

// Sorts `entries` in record order, keeping entries that are equal as records in their present
// order (a stable sort). Each distinct folded name is compared as text only once per sort: the
// entries are then ordered by the name's rank and their numbers. Returns the rank of each
// entry's folded name, position by position: equal ranks, equal names.
std::vector<std::uint32_t> SortInRecordOrder(std::vector<FileEntry*>& entries);

}  // namespace zwil
