// Reads the duplicated files of the engine's last search, set by set, into the window's
// compact records.
#pragma once

#include "result_records.h"

namespace zwil {

// Replaces `records` with the engine's numbered sets, texts of any length, and the UTC offset
// in force now for their time texts. Throws std::bad_alloc when the records do not fit in
// memory; `records` is then empty.
void LoadEngineResults(ResultRecords& records);

}  // namespace zwil
