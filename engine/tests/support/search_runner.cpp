/*
 * Takes a search from its conditions to its records: start, poll until the engine is idle, then
 * read through a first/next cursor. The calls carry no handle, so every step works on state the
 * engine keeps, and their order matters.
 */
#include "support/search_runner.h"

#include <chrono>
#include <thread>

namespace zwil::testing {

std::int32_t StartSearch(const SearchRequest& request) {
  ZwilStartFileSearching();
  // Clearing comes before adding, so the list holds only this request's extensions.
  ZwilClearSearchExtension();
  for (const auto& extension : request.Extensions) ZwilAddSearchExtension(extension.c_str());
  ZwilSetExtensionSearchType(request.ExtensionType);
  for (const auto& root : request.Roots) ZwilAddSearchDirectory(root.c_str());
  // A refused minimum size ends here, before anything has been started.
  if (zwil_set_minimum_size(request.MinimumSize) != ZWIL_OK) return ZWIL_FAILED;
  if (request.Mode == ZWIL_MATCH_BYTES) {
    return zwil_exec_search(request.Kind, request.Mode, request.Detail, request.Callback);
  }
  return ZwilExecFileSearch(request.Kind, request.Mode, request.Detail, request.Callback);
}

bool WaitForSearchEnd() {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  // Both flags must read zero before the results are read.
  while (ZwilIsSearching() != 0 || ZwilIsActive() != 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return true;
}

std::vector<DuplicatedFileInfo> ReadResults() {
  std::vector<DuplicatedFileInfo> records(
      static_cast<std::size_t>(ZwilGetDuplicatedFileInfoSize()));
  // With no records there is no element to hand to the first call.
  if (records.empty()) return records;
  ZwilGetFirstDuplicatedFileInfo(&records[0]);
  for (std::size_t i = 1; i < records.size(); ++i) ZwilGetNextDuplicatedFileInfo(&records[i]);
  return records;
}

// A failed start, a timeout and a search without results all return an empty list.
std::vector<DuplicatedFileInfo> RunSearch(const SearchRequest& request) {
  if (StartSearch(request) != 0) return {};
  if (!WaitForSearchEnd()) return {};
  return ReadResults();
}

std::vector<std::string> Describe(const std::vector<DuplicatedFileInfo>& records) {
  std::vector<std::string> described;
  for (const auto& record : records) {
    described.push_back(std::string(record.Directory) + "|" + record.FileName);
  }
  return described;
}

SearchInfo CurrentProgress() {
  SearchInfo info{};
  ZwilGetCurrentSearchInfo(&info);
  return info;
}

}  // namespace zwil::testing
