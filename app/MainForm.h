// TMainForm, the main window: the search conditions, the search run with its progress, the
// results, the status line and the menus.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QMainWindow>
#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cursor_stack.h"
#include "directory_chooser.h"
#include "engine_file_operations.h"
#include "file_action.h"
#include "message_buttons.h"
#include "message_dialog.h"
#include "operation_log.h"
#include "platform/user_session.h"
#include "results_session.h"
#include "screen_cursor.h"
#include "search_controller.h"
#include "zwilscan.h"

class QLabel;
class QAction;
class QModelIndex;
class QPainter;

namespace Ui {
class MainForm;
}

namespace zwil {
class ResultGridModel;
class ResultTreeModel;
struct GridCanvasCell;
}  // namespace zwil

// The window is the view of its search controller: the controller runs the search and keeps the
// results, the window shows them and asks the user.
class TMainForm : public QMainWindow, public zwil::SearchView {
  Q_OBJECT

 public:
  // Builds the window from its form description, hidden, and runs FormCreate.
  explicit TMainForm(QWidget* parent = nullptr);
  // Runs FormDestroy.
  ~TMainForm() override;

  // Start-up once the forms exist: refuses a second instance, opens the operation log with the
  // settings of the settings file, and shows the window.
  void StartInstance();

  // The busy-cursor stack.
  void ResetCursorStack();
  void PushCursor(zwil::CursorId cursor) override;
  void PushAppStartCursor() { PushCursor(zwil::crAppStart); }
  void PushWaitCursor() { PushCursor(zwil::crHourGlass); }
  void PushDefaultCursor() { PushCursor(zwil::crDefault); }
  void PopCursor() override;
  zwil::CursorId ScreenCursor() const { return screen_cursor_.Current(); }

  // Messages: the one way the window shows a message once start-up is over. Logs the message
  // and the button that closed the box, and returns the button's result code.
  // Enter chooses `enter` when it is given, else the set's default button.
  std::int32_t ShowMessageDialog(const QString& message, zwil::MessageKind kind,
                                 zwil::MessageButtonSet buttons,
                                 std::optional<zwil::MessageButton> enter = std::nullopt);
  // Asks prefix + directory + "/" + name + suffix with Yes, No, Cancel and Yes to all.
  std::int32_t ConfirmFileAction(const QString& prefix, const QString& suffix, const QString& name,
                                 const QString& directory);

  // The conditions panel.
  bool IsDirectoryListed(const QString& text) const;
  bool IsExtensionListed(const QString& text) const;
  void UpdateSearchButtons() override;

  // The search run.
  void SetStatusText(const QString& text);
  void UpdateProgressLabels();
  void ShowDuplicateCount();
  void LoadSearchResults();

  // The result views.
  void SetupResultGrid() override;
  void ShowSearchResults() override;
  void UpdateResultCounts();
  // The file of grid row `row` (0 is the first data row), as the engine takes it: the name and
  // the directory of the record the row shows; both empty for a row without a file.
  struct RowFile {
    QByteArray name;
    QByteArray directory;
  };
  RowFile GetRowFile(int row) const;
  void ToggleRowMark(int row);
  void ClearRowMarks();
  void UpdateTreeVisibility();
  void ClearResultTree() override;
  void ShowTreeSelection();
  void ShowDuplicateSet(const QByteArray& key);

  // The file actions of the grid's popup menu, on every marked row.
  void RunFileAction(zwil::FileAction action);
  // The marking items: all files of each set but the one a rule keeps, none, or the others.
  // The newest and the oldest are judged by the times the listed files have now; the sets in
  // which a time cannot be read stay unmarked, and a message names them.
  void MarkAllButOne(zwil::KeepRule rule);
  void InvertRowMarks();
  // Replaces each marked copy by the first unmarked file of its set, after the delete's
  // question for each; the rows stay, and the files left as they were are named with why.
  void RunLinkAction(zwil::LinkKind kind);

  // State that the result views and the file actions share.
  const zwil::ResultRecords& ResultRecords() const { return session_.Records(); }
  std::int32_t ResultCount() const { return session_.ResultCount(); }
  const std::vector<std::uint8_t>& RowMarks() const { return session_.RowMarks(); }
  std::int32_t ShownRowCount() const { return session_.ShownRowCount(); }
  QByteArray SelectedSetKey() const { return QByteArray::fromStdString(session_.SelectedSetKey()); }
  std::int32_t ShownNodeIndex() const { return session_.ShownNodeIndex(); }
  const zwil::ResultsSession& Session() const { return session_; }
  bool SearchRunning() const { return controller_.SearchRunning(); }
  bool FormCreating() const { return form_creating_; }
  QString LastDirectory() const {
    return QFile::decodeName(QByteArray::fromStdString(controller_.LastDirectory()));
  }
  zwil::ResultGridModel& ResultGrid() const { return *grid_model_; }
  std::uint32_t LogHandle() const { return operation_log_.LogHandle(); }

  // Seams: where the window asks the user for a directory and shows its messages. Null puts
  // the window's own dialogs back.
  void SetDirectoryChooser(zwil::DirectoryChooser* chooser);
  void SetMessagePresenter(zwil::MessagePresenter* presenter);
  // Where the window asks for the file the results are saved to; null puts its dialog back.
  void SetFileNameChooser(zwil::FileNameChooser* chooser);
  // Takes `records` as the loaded result, as a finished search would: ResultCount follows and
  // every row is unmarked. For measuring the views with results of any size. The fixed records
  // give their names, directories and sizes, each record a set of its own unless it follows a
  // record of the same folded name and size.
  void SetResultRecords(zwil::ResultRecords records);
  void SetResultRecords(const std::vector<DuplicatedFileInfo>& records);
  // Where a file goes when it is put in the trash; without it, no file goes there.
  void SetTrashOperation(zwil::EngineFileOperations::TrashOperation trash);

 signals:
  // The status line changed to `text`.
  void StatusTextChanged(const QString& text);

 public slots:
  void E1Click();
  void btnAddDirecrotyClick();
  void btnDeleteDirectoryClick();
  void btnClearDirectoryClick();
  void btnAddExtensionClick();
  void btnDeleteExtensionClick();
  void btnClearExtensionClick();
  void btnExecuteClick();
  void btnCancelClick();
  void mnuDetailClick();
  void mnuTreeViewClick();
  void mnuVersionClick();
  void mnuEditClick();
  void mnuOpenClick();
  void mnuPrintClick();
  void mnuDeleteClick();
  void mnuCopyClick();
  void mnuMoveClick();
  void mnuTrashClick();
  void mnuLinkCopiesClick();
  void mnuShareBlocksClick();
  void mnuMarkKeepNewestClick();
  void mnuMarkKeepOldestClick();
  void mnuMarkKeepFirstClick();
  void mnuMarkKeepShortestPathClick();
  void mnuMarkKeepFolderClick();
  void mnuUnmarkAllClick();
  void mnuInvertMarksClick();
  void mnuSetNumberClick();
  void mnuSearchProblemsClick();
  void mnuExportCsvClick();
  void mnuExportJsonClick();
  void mnuSkipEmptyFilesClick();
  void mnuMinimumSizeClick();
  void lsSearchResultClick(const QModelIndex& cell);
  void lsSearchResultDblClick(const QModelIndex& cell);
  void SearchResultTreeKeyUp(int key);
  void SearchResultTreeMouseDown(Qt::MouseButton button);

 private:
  void FormCreate();
  void FormDestroy();
  void WriteLog(int level, const QString& text) const;
  bool lsSearchResultDrawCell(QPainter& canvas, const zwil::GridCanvasCell& cell) const;
  void lsSearchResultMouseWheelDown();
  void lsSearchResultMouseWheelUp();
  void RepaintResultGrid();
  void BuildResultTree();
  void ShowGridPopup(const QPoint& global_position);
  std::int32_t AskFileAction(zwil::FileAction action, const zwil::FileRef& file);
  zwil::LastCopyAnswer AskAboutLastCopies(const char* head,
                                          const std::vector<zwil::LastCopySet>& sets);
  void LogMenuChoice(const QAction* item) const;
  void UpdateExportItems();
  // Reads which files the searches take by their size from the settings file.
  void LoadSearchSettings();
  // The size items of the View menu as the controller's settings are.
  void ShowSearchSettings();

  void UpdateLinkItems();
  void* WindowHandle();

  // What the search controller asks of the window.
  void ShowStatus(std::string_view text) override;
  void ShowProgress(std::string_view file, std::uint32_t files, std::uint32_t duplicates) override;
  void ShowDuplicatesFound(std::uint32_t duplicates) override;
  void ShowResultTotals(std::uint32_t files, std::int32_t listed) override;
  std::int32_t ShowMessage(std::string_view text, zwil::MessageKind kind,
                           zwil::MessageButtonSet buttons) override;
  std::optional<std::string> ChooseDirectory(std::string_view title,
                                             std::string_view initial_directory) override;
  std::optional<std::string> ChooseSaveFile(std::string_view title,
                                            std::string_view initial_directory,
                                            std::string_view filter) override;
  void ProcessPendingEvents(std::chrono::milliseconds wait) override;
  void BeginResultsChange() override;
  void EndResultsChange() override;
  void UpdateResultItems() override;

  std::unique_ptr<Ui::MainForm> ui;
  zwil::ResultGridModel* grid_model_ = nullptr;
  zwil::ResultTreeModel* tree_model_ = nullptr;
  QLabel* pnlStatus = nullptr;

  zwil::FileDialogDirectoryChooser file_dialog_chooser_;
  zwil::FileDialogFileNameChooser file_dialog_file_name_chooser_;
  zwil::FileNameChooser* file_name_chooser_ = &file_dialog_file_name_chooser_;
  zwil::SelectDirectoryDialog bsSkinSelectDirectoryDialog1;
  zwil::SelectDirectoryDialog bsSkinSelectDirectoryDialog2;
  zwil::SkinMessageBox skin_message_box_;
  zwil::MessagePresenter* bsSkinMessage1 = &skin_message_box_;

  zwil::platform::InstanceLock instance_lock_;
  zwil::OperationLog operation_log_;

  bool form_creating_ = true;
  zwil::CursorStack cursor_stack_;
  zwil::ScreenCursor screen_cursor_;

  zwil::SearchController controller_{*this};
  // The loaded results, which the controller keeps.
  zwil::ResultsSession& session_ = controller_.Session();
  zwil::EngineFileOperations file_operations_;
};

// The program's one main window while it exists.
extern TMainForm* MainForm;
