// What the engine's last search gave, read into the window's own forms: the duplicated files,
// set by set, as compact records, and the places it could not look at.
#pragma once

#include <vector>

#include "result_records.h"
#include "search_problem_list.h"
#include "space_held.h"
#include "zwilscan.h"

namespace zwil {

// Replaces `records` with the engine's numbered sets, texts of any length, and the UTC offset
// in force now for their time texts. Throws std::bad_alloc when the records do not fit in
// memory; `records` is then empty. Each record is also counted in `space`, when given, with
// the device and inode that tell the names of one file apart from copies.
void LoadEngineResults(ResultRecords& records, results::SpaceTally* space = nullptr);

// `records` in the form of loaded results, for measuring and testing the views with results of
// any size: their names, directories and sizes, each record a set of its own unless it follows
// a record of the same folded name and size.
ResultRecords RecordsOfFixedFiles(const std::vector<DuplicatedFileInfo>& records);

// The engine's problems list of the last search (empty while a search runs).
std::vector<results::SearchProblem> ReadEngineSearchProblems();

}  // namespace zwil
