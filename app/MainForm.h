// TMainForm, the main window: the search conditions, the search run with its progress, the
// results, the status line and the menus.
#pragma once

#include <QMainWindow>
#include <QString>
#include <cstdint>
#include <memory>
#include <vector>

#include "cursor_stack.h"
#include "directory_chooser.h"
#include "message_buttons.h"
#include "message_dialog.h"
#include "operation_log.h"
#include "platform/user_session.h"
#include "zwilscan.h"

class QLabel;
class QMenu;

namespace Ui {
class MainForm;
}

namespace zwil {
class ResultGridModel;
}

class TMainForm : public QMainWindow {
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
  void PushCursor(zwil::CursorId cursor);
  void PushAppStartCursor() { PushCursor(zwil::crAppStart); }
  void PushWaitCursor() { PushCursor(zwil::crHourGlass); }
  void PushDefaultCursor() { PushCursor(zwil::crDefault); }
  void PopCursor();
  zwil::CursorId ScreenCursor() const { return screen_cursor_; }

  // Messages: the one way the window shows a message once start-up is over. Logs the message
  // and the button that closed the box, and returns the button's result code.
  std::int32_t ShowMessageDialog(const QString& message, zwil::MessageKind kind,
                                 zwil::MessageButtonSet buttons);
  // Asks prefix + directory + "/" + name + suffix with Yes, No, Cancel and Yes to all.
  std::int32_t ConfirmFileAction(const QString& prefix, const QString& suffix, const QString& name,
                                 const QString& directory);

  // The conditions panel.
  bool IsDirectoryListed(const QString& text) const;
  bool IsExtensionListed(const QString& text) const;
  void UpdateSearchButtons();

  // The search run.
  void SetStatusText(const QString& text);
  void UpdateProgressLabels();
  void ShowDuplicateCount();
  void LoadSearchResults();

  // The result views.
  void SetupResultGrid();
  void ShowSearchResults();
  void UpdateResultCounts();
  void UpdateTreeVisibility();
  void ClearResultTree();

  // State that the result views and the file actions share.
  const std::vector<DuplicatedFileInfo>& ResultRecords() const { return result_records_; }
  std::int32_t ResultCount() const { return result_count_; }
  const std::vector<std::uint8_t>& RowMarks() const { return row_marks_; }
  std::int32_t ShownRowCount() const { return shown_row_count_; }
  bool SearchRunning() const { return search_running_; }
  bool FormCreating() const { return form_creating_; }
  const QString& LastDirectory() const { return last_directory_; }
  zwil::ResultGridModel& ResultGrid() const { return *grid_model_; }
  std::uint32_t LogHandle() const { return operation_log_.LogHandle(); }

  // Seams: where the window asks the user for a directory and shows its messages. Null puts
  // the window's own dialogs back.
  void SetDirectoryChooser(zwil::DirectoryChooser* chooser);
  void SetMessagePresenter(zwil::MessagePresenter* presenter);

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
  void lsSearchResultClick();
  void lsSearchResultDblClick();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FormCreate();
  void FormDestroy();
  void SetScreenCursor(zwil::CursorId cursor);
  void SetLastColumnWidth();
  void WriteLog(int level, const QString& text) const;

  std::unique_ptr<Ui::MainForm> ui;
  zwil::ResultGridModel* grid_model_ = nullptr;
  QMenu* bsSkinPopupMenu1 = nullptr;
  QLabel* pnlStatus = nullptr;

  zwil::FileDialogDirectoryChooser file_dialog_chooser_;
  zwil::SelectDirectoryDialog bsSkinSelectDirectoryDialog1;
  zwil::SelectDirectoryDialog bsSkinSelectDirectoryDialog2;
  zwil::SkinMessageBox skin_message_box_;
  zwil::MessagePresenter* bsSkinMessage1 = &skin_message_box_;

  zwil::platform::InstanceLock instance_lock_;
  zwil::OperationLog operation_log_;

  bool form_creating_ = true;
  QString last_directory_;
  zwil::CursorStack cursor_stack_;
  zwil::CursorId screen_cursor_ = zwil::crDefault;
  bool override_cursor_set_ = false;
  bool last_column_pending_ = false;

  bool search_running_ = false;
  bool progress_updating_ = false;
  std::int32_t last_shown_file_count_ = 0;
  std::vector<DuplicatedFileInfo> result_records_;
  std::int32_t result_count_ = 0;
  std::vector<std::uint8_t> row_marks_;
  std::int32_t shown_row_count_ = 0;
  std::int32_t shown_node_index_ = -1;
};

// The program's one main window while it exists.
extern TMainForm* MainForm;
