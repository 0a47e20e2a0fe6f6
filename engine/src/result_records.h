// Turning the engine's file entries into the records it hands out.
#pragma once

#include "file_entry.h"
#include "zwilscan.h"

namespace zwil {

// Fills all 872 bytes of `out` from `entry`: names and directory (at most 260 bytes each),
// the three time texts in local time as of now, the short size text and the two size halves.
void BuildDuplicatedFileInfo(DuplicatedFileInfo& out, const FileEntry& entry);

}  // namespace zwil
