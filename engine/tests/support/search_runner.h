// Runs searches through the engine's C interface and collects what it hands out.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "zwilscan.h"

namespace zwil::testing {

struct SearchRequest {
  std::vector<std::string> Roots{};
  std::int32_t Kind = ZWIL_KIND_AFTER_WALK;
  std::int32_t Mode = ZWIL_MATCH_NAME;
  std::int32_t Detail = 0;
  SearchCallback Callback = nullptr;
  std::vector<std::string> Extensions{};
  std::int32_t ExtensionType = 0;
  std::int64_t MinimumSize = 0;
};

// Opens a search, sets its conditions, starts it and returns the result of ZwilExecFileSearch
// (of zwil_exec_search for ZWIL_MATCH_BYTES, which only it offers).
std::int32_t StartSearch(const SearchRequest& request);

// Waits (bounded) until the search thread has ended; false on timeout.
bool WaitForSearchEnd();

// Every record of the result set, in order.
std::vector<DuplicatedFileInfo> ReadResults();

// Runs a whole search and returns its records.
std::vector<DuplicatedFileInfo> RunSearch(const SearchRequest& request);

// "directory|name" of each record, for readable comparisons.
std::vector<std::string> Describe(const std::vector<DuplicatedFileInfo>& records);

SearchInfo CurrentProgress();

}  // namespace zwil::testing
