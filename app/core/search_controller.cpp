/*
 * Takes a duplicate search from the click to the shown results. Execute hands the conditions to
 * the engine, then alternates between window events and the live records until the engine stops,
 * and loads what was found into session_. The engine's callback writes on the search thread into
 * one shared LiveSearchRecords object, from which the labels and counts are read. Each run also
 * records its criterion and whether sizes and times were read, and marking, linking and exporting
 * depend on these later. Changed settings take effect in memory first and are then written to the
 * settings file.
 */
#include "core/search_controller.h"

#include <algorithm>
#include <filesystem>
#include <new>
#include <system_error>

#include "APPDEF.h"
#include "engine_results.h"
#include "fixed_field.h"
#include "live_search_records.h"
#include "platform/user_session.h"
#include "results_export.h"
#include "search_problem_texts.h"
#include "search_run.h"
#include "space_held.h"

namespace zwil {

namespace {

// The window's copies of the engine's live records. They live with the program, as the
// engine's callback may reach them from the search thread.
LiveSearchRecords& LiveRecords() {
  // Built at the first call; the language lets only one thread build it if both threads arrive at
  // once.
  static LiveSearchRecords records;
  return records;
}

// The progress callback handed to the engine. It runs on the search thread and touches no
// control: it only stores the records for the next pass of the polling loop.
std::int32_t SearchProgressCallback(std::int32_t /*code*/, DuplicatedFileInfo* record,
                                    SearchInfo* info) {
  LiveRecords().Store(record, info);
  return 0;
}

}  // namespace

// Members are initialised in the order of their declaration, so last_directory_ must stay declared
// before export_directory_, which copies it.
SearchController::SearchController(SearchView& view)
    : view_(view),
      last_directory_(platform::HomeDirectory().string()),
      export_directory_(last_directory_) {}

std::optional<std::string> SearchController::ChooseSearchDirectory() {
  return view_.ChooseDirectory(APPDEF::SelectSearchDirectoryTitle, last_directory_);
}

void SearchController::Execute() {
  // Window events handled in the loop below can call Execute again while this call is still on the
  // stack. The engine is asked because search_running_ is already false once Cancel has succeeded,
  // although the loop may still be waiting.
  if (ZwilIsActive() != 0) return;
  // Paired with the PopCursor near the end; no return lies between them, so the busy cursor also
  // covers loading the results.
  view_.PushCursor(crAppStart);
  view_.ShowStatus(APPDEF::StatusSearchStarting);
  // A flag left set, as by an exception out of ShowProgress, would silence the progress labels for
  // the whole run.
  progress_updating_ = false;
  session_.StartSearch();
  // A set found by bytes has many names: the tree then shows a node per set.
  session_.SetTreeNodeKind(conditions_.criterion == ZWIL_MATCH_BYTES ? TreeNodeKind::Sets
                                                                     : TreeNodeKind::Names);
  search_problems_.clear();
  view_.UpdateResultItems();

  // The results are read set by set, with directories of any length.
  results::SearchRequest request{.Directories = conditions_.directories,
                                 .Extensions = conditions_.extensions,
                                 .ExtensionMode = conditions_.extension_mode,
                                 .Criterion = conditions_.criterion,
                                 .Details = conditions_.details,
                                 .AnyPathLength = true,
                                 .MinimumSize = settings_.SmallestSizeTaken(),
                                 .Callback = &SearchProgressCallback};
  // Searching by name without details gives false; by name with details, or by any other
  // criterion, gives true. ExportSearchResults passes the flag on when it writes the rows.
  attributes_read_ = request.Details || request.Criterion != ZWIL_MATCH_NAME;
  // Kept now, because window events handled during the run may change conditions_ before the
  // results are loaded.
  results_criterion_ = request.Criterion;
  marking_answer_.reset();
  count_space_ = request.Criterion == ZWIL_MATCH_CONTENT || request.Criterion == ZWIL_MATCH_BYTES;
  const bool started = results::StartSearch(request, [this](results::SearchStep step) {
    switch (step) {
      case results::SearchStep::Opened:
        view_.SetupResultGrid();
        view_.ClearResultTree();
        break;
      case results::SearchStep::SettingExtensions:
        view_.ShowStatus(APPDEF::StatusSettingExtensions);
        break;
      case results::SearchStep::SettingDirectories:
        view_.ShowStatus(APPDEF::StatusSettingDirectories);
        break;
      case results::SearchStep::Starting:
        view_.ShowStatus(APPDEF::StatusSearchingFiles);
        // The previous run's records are dropped at this step, not after StartSearch returns, when
        // the callback may already have stored new ones.
        LiveRecords().Reset();
        break;
    }
  });
  // Set even when the engine did not start: the loop is then skipped and the flag falls again at
  // the end, so the buttons follow one path in both cases.
  search_running_ = true;
  view_.UpdateSearchButtons();

  // Keep the window working while the engine searches: the window's events first, then the
  // engine's live records.
  // A search that did not start is not waited for, whatever the engine's flag says.
  while (started && results::SearchIsRunning()) {
    // A click on the cancel button is handled inside this call. Cancel only asks the engine to
    // stop; the loop ends when the engine no longer reports a running search.
    view_.ProcessPendingEvents(kPollInterval);
    LiveRecords().Poll();
    UpdateProgressLabels();
  }

  view_.ShowStatus(APPDEF::StatusCheckingDuplicates);
  // Loading comes before the views and totals, which show the session's records, and before
  // FinishedStatus, which needs bytes_freed_.
  LoadSearchResults();
  ShowDuplicateCount();
  view_.ShowStatus(APPDEF::StatusShowingDuplicates);
  view_.ShowSearchResults();
  // The engine may have stored a record after the loop's last Poll, so the info is taken once more
  // for the totals and labels below.
  LiveRecords().PollInfo();
  UpdateResultCounts();
  UpdateProgressLabels();
  // Must precede UpdateResultItems, which follows the problems list, and FinishedStatus, which
  // counts it.
  search_problems_ = ReadEngineSearchProblems();
  view_.UpdateResultItems();
  view_.ShowStatus(FinishedStatus(bytes_freed_));
  search_running_ = false;
  view_.UpdateSearchButtons();
  view_.PopCursor();
  // Without an engine the run ends with nothing, as it always has; an engine that refused to
  // start says so.
  if (!started && results::EngineExists()) {
    view_.ShowMessage(APPDEF::SearchNotStartedText, MessageKind::Error, kButtonsOk);
  }
}

std::string SearchController::FinishedStatus(std::optional<std::uint64_t> bytes_freed) const {
  // The places the search could not look at are counted after the status line's text, and the
  // space the copies hold after that.
  std::string finished = APPDEF::StatusSearchFinished;
  if (!search_problems_.empty()) {
    finished +=
        APPDEF::UnsearchedPlacesSeparator + results::UnsearchedPlacesText(search_problems_.size());
  }
  // A value of 0 still adds its part. The part is left out after a search that compared no
  // contents, or when loading failed.
  if (bytes_freed) {
    finished += std::string(APPDEF::UnsearchedPlacesSeparator) + APPDEF::SpaceFreedPrefix +
                results::BytesText(*bytes_freed);
  }
  return finished;
}

void SearchController::Cancel() {
  // When the engine does not accept the request, nothing changes here. Otherwise the buttons
  // change at once, while Execute is still waiting for the engine and will load what was found.
  if (!results::CancelSearch()) return;
  search_running_ = false;
  view_.UpdateSearchButtons();
}

void SearchController::UpdateProgressLabels() {
  // ShowProgress repaints at once; should that lead back here, the nested call returns without
  // starting a second repaint.
  if (progress_updating_) return;
  progress_updating_ = true;
  // One copy serves all three labels, so the file and both counts come from the same reading.
  const auto live = LiveRecords().Read();
  const auto file_count = static_cast<std::int32_t>(live.info.FileCount);
  if (last_shown_file_count_ != file_count) {
    view_.ShowProgress(FieldView(live.file.Directory), live.info.FileCount,
                       live.info.DuplicateCount);
    last_shown_file_count_ = file_count;
  }
  progress_updating_ = false;
}

void SearchController::ShowDuplicateCount() {
  view_.ShowDuplicatesFound(LiveRecords().Read().info.DuplicateCount);
}

void SearchController::LoadSearchResults() {
  // The grid shows no row of the previous result while the records are replaced.
  view_.BeginResultsChange();
  // Filled apart from the session, which receives the records only once loading has finished.
  ResultRecords records;
  results::SpaceTally space;
  // Cleared before loading, so that a failed load leaves no figure from the previous search.
  bytes_freed_.reset();
  try {
    LoadEngineResults(records, &space);
  } catch (const std::bad_alloc&) {
    // Out of memory, the session is emptied rather than left with the previous search's records.
    // The change is closed before the message box opens, so the views are not held in the middle
    // of a change while the user reads.
    session_.SetRecords({});
    session_.StartSearch();
    view_.EndResultsChange();
    view_.ShowMessage(APPDEF::ResultAllocationFailedText, MessageKind::Error, kButtonsOk);
    return;
  }
  session_.SetRecords(std::move(records));
  if (count_space_) bytes_freed_ = space.Total().BytesFreed;
  view_.EndResultsChange();
}

void SearchController::UpdateResultCounts() {
  view_.ShowResultTotals(LiveRecords().Read().info.FileCount, session_.ResultCount());
}

void SearchController::LowerFileCount(std::uint32_t removed) {
  LiveRecords().LowerFileCount(removed);
}

void SearchController::SetResultRecords(ResultRecords records, std::int32_t criterion) {
  session_.SetRecords(std::move(records));
  attributes_read_ = true;
  results_criterion_ = criterion;
  // An answer given for other records does not count for these: with the default criterion,
  // ZWIL_MATCH_SIZE, the next MayMarkSets asks again.
  marking_answer_.reset();
}

bool SearchController::CanLinkCopies() const {
  // Equal names or sizes do not prove equal contents, and replacing a file by a link on such a
  // match could lose what it holds.
  const bool proved =
      results_criterion_ == ZWIL_MATCH_CONTENT || results_criterion_ == ZWIL_MATCH_BYTES;
  return proved && !search_running_ && session_.ResultCount() > 0;
}

bool SearchController::MayMarkSets() {
  if (results_criterion_ != ZWIL_MATCH_NAME && results_criterion_ != ZWIL_MATCH_SIZE) return true;
  // A refusal is remembered too: any result but Yes stores false, and later calls return it
  // without asking until the answer is reset.
  if (!marking_answer_) {
    marking_answer_ = view_.ShowMessage(APPDEF::UncomparedMarkingQuestion, MessageKind::Warning,
                                        kButtonsYesNo) == MessageButtonResult(MessageButton::Yes);
  }
  return *marking_answer_;
}

bool SearchController::MarkKeepingFolder() {
  if (!MayMarkSets()) return false;
  const auto folder =
      view_.ChooseDirectory(APPDEF::KeepFolderTitle, keep_folder_.empty() ? last_directory_
                                                                          : keep_folder_);
  if (!folder) return false;
  // Remembered before marking, so the next dialog opens here even if no listed file was below the
  // folder. A cancelled dialog leaves the earlier folder in place.
  keep_folder_ = *folder;
  if (session_.MarkKeepingFolder(*folder) > 0) return true;
  view_.ShowMessage(FillPlaceholders(APPDEF::KeepFolderNoFileText, *folder, {}),
                    MessageKind::Information, kButtonsOk);
  return false;
}

void SearchController::ReadSettings(std::filesystem::path file) {
  // The file is read before its path is moved away. From the next line on, StoreSettings has a
  // place to write to.
  settings_ = ReadSearchSettingsFile(file);
  settings_file_ = std::move(file);
}

void SearchController::SetSkipEmptyFiles(bool skip) {
  SearchSettings changed = settings_;
  changed.skip_empty_files = skip;
  StoreSettings(changed);
}

void SearchController::SetMinimumSize(std::int64_t bytes) {
  SearchSettings changed = settings_;
  // A negative size becomes 0, which sets no lower limit.
  changed.minimum_size = std::max<std::int64_t>(bytes, 0);
  StoreSettings(changed);
}

void SearchController::ChooseMinimumSize(
    const std::function<std::optional<std::string>(std::string_view initial)>& ask) {
  std::string text = std::to_string(settings_.minimum_size);
  // An answer such as "12 KB" is reported and then offered again as the starting text, so the user
  // can correct it instead of retyping. A cancelled question ends the loop with the settings
  // unchanged.
  while (const auto answer = ask(text)) {
    if (const auto bytes = ParseMinimumSizeText(*answer)) {
      SetMinimumSize(*bytes);
      return;
    }
    view_.ShowMessage(FillPlaceholders(APPDEF::MinimumSizeInvalidText, *answer, {}),
                      MessageKind::Warning, kButtonsOk);
    text = *answer;
  }
}

void SearchController::StoreSettings(const SearchSettings& settings) {
  // Memory comes first: a failed write below leaves the new values in force.
  settings_ = settings;
  if (settings_file_.empty()) return;
  if (const std::error_code error = WriteSearchSettingsFile(settings_file_, settings_)) {
    view_.ShowMessage(
        FillPlaceholders(APPDEF::SettingsNotSavedText, settings_file_.string(), error.message()),
        MessageKind::Error, kButtonsOk);
  }
}

bool SearchController::CanExport() const {
  return !search_running_ && session_.ResultCount() > 0;
}

bool SearchController::ExportSearchResults(results::RowForm form) {
  if (!CanExport()) return false;
  const bool csv = form == results::RowForm::Csv;
  const auto chosen = view_.ChooseSaveFile(
      csv ? APPDEF::ExportCsvCaption : APPDEF::ExportJsonCaption, export_directory_,
      csv ? APPDEF::ExportCsvFilter : APPDEF::ExportJsonFilter);
  if (!chosen) return false;
  // Every loaded record in the list's order, whichever view shows them: an action that takes
  // files away removes their records, so these are the files listed.
  const ResultRecords& records = session_.Records();
  // Bounded by both numbers, so no index runs past the records.
  const auto count = std::min(static_cast<std::size_t>(session_.ResultCount()), records.size());
  std::vector<results::ResultRow> rows;
  rows.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    rows.push_back({records.SetNumber(i), records.Name(i), records.Directory(i), records.Size(i),
                    records.LastWriteTime(i)});
  }
  const std::filesystem::path file(*chosen);
  view_.PushCursor(crHourGlass);
  const std::error_code error =
      ExportResults(file, form, rows, attributes_read_, records.UtcOffset());
  view_.PopCursor();
  if (error) {
    view_.ShowMessage(FillPlaceholders(APPDEF::ExportFailedText, *chosen, error.message()),
                      MessageKind::Error, kButtonsOk);
    return false;
  }
  // The folder is remembered only after a successful export. With "/data" as the current
  // directory, "lists/a.csv" makes the next dialog open at "/data/lists"; if no absolute path can
  // be formed, the parent of the chosen path is used as it stands.
  std::error_code no_cwd;
  const std::filesystem::path absolute = std::filesystem::absolute(file, no_cwd);
  export_directory_ = (no_cwd ? file : absolute).parent_path().string();
  return true;
}

std::string FillPlaceholders(std::string_view text, std::string_view first,
                             std::string_view second) {
  std::string filled;
  for (std::size_t i = 0; i < text.size(); ++i) {
    // With "%1 (%2)", "a%2" and "denied" the result is "a%2 (denied)", since inserted text is
    // never scanned. A lone "%" at the end, or one before another character, is copied as it is.
    if (text[i] == '%' && i + 1 < text.size() && (text[i + 1] == '1' || text[i + 1] == '2')) {
      filled += text[i + 1] == '1' ? first : second;
      ++i;
    } else {
      filled += text[i];
    }
  }
  return filled;
}

}  // namespace zwil
