// A search as the window runs it, without the toolkit: the conditions, the run from the click
// to the loaded results with its progress, the places it could not look at, and saving the
// results. What the user sees and answers goes through a SearchView, which the window
// implements; a test implements it with a fake.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cursor_stack.h"
#include "message_buttons.h"
#include "result_records.h"
#include "results_session.h"
#include "row_forms.h"
#include "search_problem_list.h"
#include "search_settings.h"
#include "zwilscan.h"

namespace zwil {

// What the controller asks of the window. Texts are UTF-8; paths are the engine's texts.
class SearchView {
 public:
  virtual ~SearchView() = default;

  // The status line.
  virtual void ShowStatus(std::string_view text) = 0;
  // The three progress labels, repainted at once in this order: the file the walk met last,
  // the files met, the duplicates found.
  virtual void ShowProgress(std::string_view file, std::uint32_t files,
                            std::uint32_t duplicates) = 0;
  // The duplicates label alone, repainted at once.
  virtual void ShowDuplicatesFound(std::uint32_t duplicates) = 0;
  // The counts of a finished search or of what an action left: the files met and the files
  // listed.
  virtual void ShowResultTotals(std::uint32_t files, std::int32_t listed) = 0;

  // A message box; gives the result code of the button that closed it.
  virtual std::int32_t ShowMessage(std::string_view text, MessageKind kind,
                                   MessageButtonSet buttons) = 0;
  // The directory the user chose, or nothing when the user cancelled.
  virtual std::optional<std::string> ChooseDirectory(std::string_view title,
                                                     std::string_view initial_directory) = 0;
  // The file to save to, or nothing when the user cancelled. `filter` names the kind of file.
  virtual std::optional<std::string> ChooseSaveFile(std::string_view title,
                                                    std::string_view initial_directory,
                                                    std::string_view filter) = 0;

  // The busy-cursor stack.
  virtual void PushCursor(CursorId cursor) = 0;
  virtual void PopCursor() = 0;

  // Handles the window events that wait, or waits up to `wait` for one and handles it.
  virtual void ProcessPendingEvents(std::chrono::milliseconds wait) = 0;

  // The result views: the grid takes its empty form, the tree is emptied, the loaded results
  // are shown. Begin/EndResultsChange bracket a change of the loaded records.
  virtual void SetupResultGrid() = 0;
  virtual void ClearResultTree() = 0;
  virtual void BeginResultsChange() = 0;
  virtual void EndResultsChange() = 0;
  virtual void ShowSearchResults() = 0;

  // The search buttons follow SearchRunning; the items that act on the results (saving, the
  // problems list) follow what is loaded.
  virtual void UpdateSearchButtons() = 0;
  virtual void UpdateResultItems() = 0;
};

// What the next search looks for; the window fills it from its conditions panel.
struct SearchConditions {
  std::vector<std::string> directories{};              // engine texts, searched in this order
  std::vector<std::string> extensions{};               // engine texts; none: every file
  std::int32_t extension_mode = ZWIL_EXTENSIONS_ONLY;  // or ZWIL_EXTENSIONS_EXCLUDE
  std::int32_t criterion = ZWIL_MATCH_NAME;            // ZWIL_MATCH_*, or ZWIL_MATCH_BYTES
  bool details = false;  // sizes and times also under the name criterion
};

class SearchController {
 public:
  // How long the polling loop waits for window events before it looks at the engine again:
  // the progress labels refresh at least this often.
  static constexpr std::chrono::milliseconds kPollInterval{50};

  explicit SearchController(SearchView& view);

  SearchConditions& Conditions() { return conditions_; }

  // Asks the user for a directory to search, opening at the last directory (the home directory
  // at first). Nothing when the user cancelled.
  std::optional<std::string> ChooseSearchDirectory();
  // The directory at which the next choice opens; the window sets it to the one it listed last.
  const std::string& LastDirectory() const { return last_directory_; }
  void SetLastDirectory(std::string directory) { last_directory_ = std::move(directory); }

  // Runs one whole search with the conditions: hands them to the engine, polls it while
  // keeping the window working, then loads and shows the results. Does nothing while the
  // engine's search thread still runs.
  void Execute();
  // Asks the running search to stop; the run then ends with what was found so far.
  void Cancel();
  bool SearchRunning() const { return search_running_; }

  // The progress labels from the window's copies of the engine's live records, only when the
  // count of files met has changed since they were last shown.
  void UpdateProgressLabels();
  void ShowDuplicateCount();
  // Replaces the loaded records with the engine's results; reports a failed allocation.
  void LoadSearchResults();
  // The files met and the files still listed.
  void UpdateResultCounts();
  // Lowers the count of files met by `removed` files that left the results.
  void LowerFileCount(std::uint32_t removed);

  ResultsSession& Session() { return session_; }
  const ResultsSession& Session() const { return session_; }
  // Takes `records` as the loaded result, with sizes and times, found by `criterion`.
  void SetResultRecords(ResultRecords records, std::int32_t criterion = ZWIL_MATCH_SIZE);

  // Whether the copies listed can be replaced by links: the sets were proved by their contents,
  // files are listed, and no search runs.
  bool CanLinkCopies() const;
  // Whether a marking item may go on. The sets of a search that compared no contents may hold
  // files of other contents: the first use after such a search asks whether to go on, and the
  // answer holds until the next search.
  bool MayMarkSets();
  // Asks for a folder, then in each set with a file below it marks the files that are not.
  // False when nothing was marked (the user cancelled, or no file listed is below the folder,
  // which the user is told).
  bool MarkKeepingFolder();
  // What the last search could not look at.
  const std::vector<results::SearchProblem>& SearchProblems() const { return search_problems_; }

  // Which files the searches take by their size: read from the settings file, and written back
  // there at each change. A change that cannot be stored is reported, and holds for this run.
  const SearchSettings& Settings() const { return settings_; }
  void ReadSettings(std::filesystem::path file);
  void SetSkipEmptyFiles(bool skip);
  void SetMinimumSize(std::int64_t bytes);
  // Asks the user for the minimum size, starting from the one set, until the answer is a size
  // or the user cancels; a size is then set as SetMinimumSize does. `ask` shows the question
  // with a starting text and gives the text typed, or nothing when the user cancelled.
  void ChooseMinimumSize(
      const std::function<std::optional<std::string>(std::string_view initial)>& ask);

  // Whether there are results to save: files listed and no search running.
  bool CanExport() const;
  // Saves the loaded records, in their order, in `form` to a file the user chooses. True when
  // the file was written; a failure is reported to the user.
  bool ExportSearchResults(results::RowForm form);

 private:
  SearchView& view_;
  SearchConditions conditions_;
  bool search_running_ = false;
  bool progress_updating_ = false;
  std::int32_t last_shown_file_count_ = 0;
  // What the last search could not look at.
  std::vector<results::SearchProblem> search_problems_;
  // Whether the records hold sizes and times: the name criterion reads them only for the
  // detailed forms.
  bool attributes_read_ = true;
  // After a search by contents: the bytes that keeping one file of each set would free.
  bool count_space_ = false;
  std::optional<std::uint64_t> bytes_freed_;

  // The criterion the loaded results were found by, and the answer to the question before
  // marking them, when it was asked.
  std::int32_t results_criterion_ = ZWIL_MATCH_NAME;
  std::optional<bool> marking_answer_;
  ResultsSession session_;
  std::string last_directory_;    // where the search directory's dialog opens
  std::string keep_folder_;       // where the folder to keep was chosen last
  std::string export_directory_;  // where the save dialog opens
  SearchSettings settings_;
  std::filesystem::path settings_file_;  // empty until read: changes are then kept in memory

  void StoreSettings(const SearchSettings& settings);
  // The status line's text at the end of a search: what could not be searched and, after a
  // search by contents, the space that keeping one file of each set would free.
  std::string FinishedStatus(std::optional<std::uint64_t> bytes_freed) const;
};

// `text` with "%1" replaced by `first` and "%2" by `second`, in one pass: a marker inside an
// inserted text stays as it is.
std::string FillPlaceholders(std::string_view text, std::string_view first,
                             std::string_view second);

}  // namespace zwil
