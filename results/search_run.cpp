#include "search_run.h"

namespace zwil::results {

bool StartSearch(const SearchRequest& request, const std::function<void(SearchStep)>& step) {
  const auto tell = [&step](SearchStep what) {
    if (step) step(what);
  };
  if (ZwilIsActive() != 0) return false;
  // The minimum holds in the engine until changed, so it is set for every search, 0 included.
  // A minimum the engine refuses fails the start before a search is opened. A refused 0 leaves
  // nothing to filter out: the engine refuses it only while busy or gone, and the start below
  // then fails by itself.
  if (zwil_set_minimum_size(request.MinimumSize) != ZWIL_OK && request.MinimumSize != 0) {
    return false;
  }
  ZwilStartFileSearching();
  zwil_set_any_path_length(request.AnyPathLength ? 1 : 0);
  tell(SearchStep::Opened);

  tell(SearchStep::SettingExtensions);
  ZwilClearSearchExtension();
  for (const std::string& extension : request.Extensions) {
    ZwilAddSearchExtension(extension.c_str());
  }
  ZwilSetExtensionSearchType(request.Extensions.empty() ? ZWIL_EXTENSIONS_ALL
                                                        : request.ExtensionMode);

  tell(SearchStep::SettingDirectories);
  for (const std::string& directory : request.Directories) {
    ZwilAddSearchDirectory(directory.c_str());
  }

  tell(SearchStep::Starting);
  const std::int32_t detail = request.Details ? 1 : 0;
  if (request.Criterion == ZWIL_MATCH_BYTES) {
    return zwil_exec_search(ZWIL_KIND_AFTER_WALK, request.Criterion, detail, request.Callback) ==
           ZWIL_OK;
  }
  return ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, request.Criterion, detail, request.Callback) ==
         ZWIL_OK;
}

bool EngineExists() {
  // A query that changes nothing and tells "no engine" apart from every other answer.
  return zwil_problem_count() != ERR_NO_ENGINE;
}

bool SearchIsRunning() {
  return ZwilIsSearching() != 0;
}

bool CancelSearch() {
  return ZwilIsActive() != 0 && ZwilAbortFileSearching() == ZWIL_OK;
}

SearchInfo SearchProgress() {
  SearchInfo info{};
  ZwilGetCurrentSearchInfo(&info);
  return info;
}

}  // namespace zwil::results
