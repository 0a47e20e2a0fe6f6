// One search run through the engine's C interface, as zwil-cli and the window both start it:
// a new search is opened, the request handed over (extension filter, directories, the settings
// for paths of any length and the minimum size) and the search thread started with grouping
// after the walk. The caller then polls until the search has ended, and may cancel it
// meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "zwilscan.h"

namespace zwil::results {

struct SearchRequest {
  std::vector<std::string> Directories{};  // searched in this order, with their subdirectories
  std::vector<std::string> Extensions{};   // none: every file
  // Whether the extensions are the only ones taken (ZWIL_EXTENSIONS_ONLY) or the ones skipped
  // (ZWIL_EXTENSIONS_EXCLUDE); without extensions the engine takes every file.
  std::int32_t ExtensionMode = ZWIL_EXTENSIONS_ONLY;
  std::int32_t Criterion = ZWIL_MATCH_NAME;  // ZWIL_MATCH_*
  bool Details = false;                      // read sizes and times also under the name criterion
  bool AnyPathLength = true;                 // reach paths of any length
  // Files smaller than this many bytes are not taken; 0 takes every file.
  std::int64_t MinimumSize = 0;
  // Given to the engine; the grouping after the walk never calls it.
  SearchCallback Callback = nullptr;
};

// The steps of a start, in their order, for a caller that shows them.
enum class SearchStep {
  Opened,              // a new search is open: the last one's results are gone
  SettingExtensions,   // the extension filter is handed over next
  SettingDirectories,  // then the directories
  Starting,            // then the search thread is started
};

// Opens a new search and starts it; `step`, when given, is told of each step before it is
// taken. ZWIL_MATCH_BYTES (the same bytes whatever the names) is started through
// zwil_exec_search, the other criteria through ZwilExecFileSearch. False when the engine is
// busy with another search, refused the minimum size or the criterion, or could not start its
// thread; ZwilIsSearching then gives 0.
bool StartSearch(const SearchRequest& request, const std::function<void(SearchStep)>& step = {});

// Whether the engine object exists (ZwilCreateObj made it and ZwilDestroyObj has not ended it).
bool EngineExists();

// While the search started last runs (its results are not all in yet).
bool SearchIsRunning();

// Asks the running search to stop; it ends soon after with what it found so far. False when
// no search was running.
bool CancelSearch();

// The engine's progress counts and the folder being looked at, copied now.
SearchInfo SearchProgress();

}  // namespace zwil::results
