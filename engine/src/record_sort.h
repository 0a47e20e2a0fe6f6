// Sorting file entries into the record order.
#pragma once

#include <vector>

#include "file_entry.h"

namespace zwil {

// Sorts `entries` in record order, keeping entries that are equal as records in their present
// order (a stable sort). Each distinct folded name is compared as text only once per sort: the
// entries are then ordered by the name's rank and their numbers.
void SortInRecordOrder(std::vector<FileEntry*>& entries);

}  // namespace zwil
