#include "MainForm.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <new>

#include "APPDEF.h"
#include "Memo.h"
#include "engine_text.h"
#include "fonts.h"
#include "live_search_records.h"
#include "log_settings_file.h"
#include "result_grid_model.h"
#include "search_buttons.h"
#include "ui_MainForm.h"

TMainForm* MainForm = nullptr;

namespace {

using namespace std::chrono_literals;

// How long the search's polling loop waits for window events before it looks at the engine
// again: the progress labels refresh at least this often.
constexpr auto kPollInterval = 50ms;

constexpr int kMessageLine = zwil::OperationLog::kMessageLine;

// The window's copies of the engine's live records. They live with the program, as the
// engine's callback may reach them from the search thread.
zwil::LiveSearchRecords& LiveRecords() {
  static zwil::LiveSearchRecords records;
  return records;
}

// The progress callback handed to the engine. It runs on the search thread and touches no
// control: it only stores the records for the next pass of the polling loop.
std::int32_t SearchProgressCallback(std::int32_t /*code*/, DuplicatedFileInfo* record,
                                    SearchInfo* info) {
  LiveRecords().Store(record, info);
  return 0;
}

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

Qt::CursorShape CursorShapeOf(zwil::CursorId cursor) {
  switch (cursor) {
    case zwil::crHourGlass:
      return Qt::WaitCursor;
    case zwil::crAppStart:
      return Qt::BusyCursor;
    default:
      return Qt::ArrowCursor;
  }
}

// The grid's columns for a display form.
struct GridLayout {
  std::vector<const char*> titles;
  std::vector<int> widths;  // all columns but the last, which takes the rest
};

GridLayout GridLayoutFor(bool tree_view, bool detailed) {
  if (!tree_view && !detailed) return {{APPDEF::ColumnFileName, APPDEF::ColumnPath}, {100}};
  if (!tree_view) {
    return {{APPDEF::ColumnFileName, APPDEF::ColumnSize, APPDEF::ColumnLastWriteTime,
             APPDEF::ColumnPath},
            {100, 100, 100}};
  }
  if (!detailed) return {{APPDEF::ColumnPath}, {}};
  return {{APPDEF::ColumnSize, APPDEF::ColumnLastWriteTime, APPDEF::ColumnPath}, {100, 100}};
}

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::MainForm>()) {
  MainForm = this;
  ui->setupUi(this);
  setFont(zwil::WindowFont());
  setAttribute(Qt::WA_QuitOnClose);

  // The skinned controls use the control font; the progress strip and the grid keep the
  // window's font.
  const QFont control_font = zwil::ControlFont();
  for (QWidget* control : std::initializer_list<QWidget*>{
           ui->bsSkinMainMenuBar1, ui->bsSkinGroupBox1,    ui->lsSearchDirectory,
           ui->btnAddDirecroty,    ui->btnDeleteDirectory, ui->btnClearDirectory,
           ui->bsSkinGroupBox2,    ui->txtInputExtension,  ui->btnAddExtension,
           ui->btnDeleteExtension, ui->btnClearExtension,  ui->lsSearchExtension,
           ui->rbSearchExtension,  ui->rbIgnoreExtension,  ui->bsSkinGroupBox3,
           ui->rbMatchFilename,    ui->rbMatchSize,        ui->rbMatchBinary,
           ui->btnExecute,         ui->btnCancel,          ui->bsSkinGroupBox4,
           ui->spTreePanel,        ui->SearchResultTree,   ui->bsSkinStatusBar1}) {
    control->setFont(control_font);
  }
  for (QWidget* label : std::initializer_list<QWidget*>{
           ui->bsSkinPanel1, ui->lblSearchingCaption, ui->lblSearching, ui->lblNumberOfFilesCaption,
           ui->lblNumberOfFiles, ui->lblNumberOfDuplicatedFilesCaption,
           ui->lblNumberOfDuplicatedFiles, ui->lsSearchResult}) {
    label->setFont(zwil::WindowFont());
  }
  for (QMenu* menu : {ui->N1, ui->V1, ui->mnuHelp}) menu->setFont(control_font);

  // Fixed heights of the menu bar and the status line; the splitter's two panes start at the
  // design heights and neither can be dragged below 10 pixels.
  ui->bsSkinMainMenuBar1->setFixedHeight(22);
  ui->bsSkinStatusBar1->setFixedHeight(21);
  ui->bsSkinStatusBar1->setSizeGripEnabled(false);
  pnlStatus = new QLabel(ui->bsSkinStatusBar1);
  pnlStatus->setObjectName(QStringLiteral("pnlStatus"));
  pnlStatus->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  pnlStatus->setTextFormat(Qt::PlainText);
  ui->bsSkinStatusBar1->addWidget(pnlStatus, 1);
  ui->bsSkinSplitter1->setSizes({153, 484});
  ui->bsSkinSplitter1->setStretchFactor(0, 0);
  ui->bsSkinSplitter1->setStretchFactor(1, 1);
  ui->spSearchResult->setSizes({200, 796});
  ui->spSearchResult->setStretchFactor(0, 0);
  ui->spSearchResult->setStretchFactor(1, 1);

  // The grid: a string grid's texts under a table view; one title row, no title column, rows
  // 20 high, grid lines in the window-text colour, columns the user can resize.
  grid_model_ = new zwil::ResultGridModel(this);
  QTableView* grid = ui->lsSearchResult;
  grid->setModel(grid_model_);
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: palette(window-text); }"));
  grid->verticalScrollBar()->setObjectName(QStringLiteral("bsSkinScrollBar1"));
  grid->horizontalScrollBar()->setObjectName(QStringLiteral("bsSkinScrollBar2"));
  grid->viewport()->installEventFilter(this);
  grid_model_->SetColCount(4);
  grid_model_->SetRowCount(2);
  for (int col = 0; const int width : {165, 99, 131, 653}) grid->setColumnWidth(col++, width);
  ui->SearchResultTree->verticalScrollBar()->setObjectName(QStringLiteral("sbTreeVScrollBar"));
  ui->SearchResultTree->horizontalScrollBar()->setObjectName(QStringLiteral("sbTreeHScrollBar"));

  // The grid's popup menu.
  bsSkinPopupMenu1 = new QMenu(this);
  bsSkinPopupMenu1->setObjectName(QStringLiteral("bsSkinPopupMenu1"));
  bsSkinPopupMenu1->setFont(control_font);
  bsSkinPopupMenu1->addActions(
      {ui->mnuEdit, ui->mnuOpen, ui->mnuPrint, ui->mnuDelete, ui->mnuCopy, ui->mnuMove});
  connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    bsSkinPopupMenu1->popup(ui->lsSearchResult->viewport()->mapToGlobal(position));
  });

  // The directory choosers.
  for (auto* dialog : {&bsSkinSelectDirectoryDialog1, &bsSkinSelectDirectoryDialog2}) {
    dialog->Title = Text(APPDEF::SelectSearchDirectoryTitle);
    dialog->InitialDir = QString::fromStdString(zwil::platform::HomeDirectory().string());
    dialog->Chooser = &file_dialog_chooser_;
  }

  connect(ui->E1, &QAction::triggered, this, &TMainForm::E1Click);
  connect(ui->mnuDetail, &QAction::triggered, this, &TMainForm::mnuDetailClick);
  connect(ui->mnuTreeView, &QAction::triggered, this, &TMainForm::mnuTreeViewClick);
  connect(ui->mnuVersion, &QAction::triggered, this, &TMainForm::mnuVersionClick);
  connect(ui->mnuEdit, &QAction::triggered, this, &TMainForm::mnuEditClick);
  connect(ui->mnuOpen, &QAction::triggered, this, &TMainForm::mnuOpenClick);
  connect(ui->mnuPrint, &QAction::triggered, this, &TMainForm::mnuPrintClick);
  connect(ui->mnuDelete, &QAction::triggered, this, &TMainForm::mnuDeleteClick);
  connect(ui->mnuCopy, &QAction::triggered, this, &TMainForm::mnuCopyClick);
  connect(ui->mnuMove, &QAction::triggered, this, &TMainForm::mnuMoveClick);
  connect(ui->btnAddDirecroty, &QPushButton::clicked, this, &TMainForm::btnAddDirecrotyClick);
  connect(ui->btnDeleteDirectory, &QPushButton::clicked, this, &TMainForm::btnDeleteDirectoryClick);
  connect(ui->btnClearDirectory, &QPushButton::clicked, this, &TMainForm::btnClearDirectoryClick);
  connect(ui->btnAddExtension, &QPushButton::clicked, this, &TMainForm::btnAddExtensionClick);
  connect(ui->btnDeleteExtension, &QPushButton::clicked, this, &TMainForm::btnDeleteExtensionClick);
  connect(ui->btnClearExtension, &QPushButton::clicked, this, &TMainForm::btnClearExtensionClick);
  connect(ui->btnExecute, &QPushButton::clicked, this, &TMainForm::btnExecuteClick);
  connect(ui->btnCancel, &QPushButton::clicked, this, &TMainForm::btnCancelClick);
  connect(grid, &QTableView::clicked, this, &TMainForm::lsSearchResultClick);
  connect(grid, &QTableView::doubleClicked, this, &TMainForm::lsSearchResultDblClick);

  FormCreate();
}

TMainForm::~TMainForm() {
  FormDestroy();
  SetScreenCursor(zwil::crDefault);
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::FormCreate() {
  form_creating_ = true;
  last_directory_ = QString::fromStdString(zwil::platform::HomeDirectory().string());
  ui->lblSearching->setText(QString());
  ui->lblNumberOfFiles->setText(QStringLiteral("0"));
  ui->lblNumberOfDuplicatedFiles->setText(QStringLiteral("0"));
  ui->btnCancel->setEnabled(false);
  ui->btnExecute->setEnabled(false);
  UpdateTreeVisibility();
  SetupResultGrid();
  ZwilCreateObj();
  form_creating_ = false;
}

void TMainForm::FormDestroy() {
  ZwilDestroyObj();
}

void TMainForm::StartInstance() {
  const auto lock_file = zwil::platform::InstanceLockFile(APPDEF::InstanceMutexName);
  if (instance_lock_.Acquire(lock_file) == zwil::platform::InstanceLock::Outcome::HeldElsewhere) {
    // The log is not open yet: the message goes to the box directly and is not logged.
    bsSkinMessage1->Show(this, Text(APPDEF::ProductTitle) + Text(APPDEF::AlreadyRunningText),
                         zwil::MessageKind::Error, zwil::kButtonsOk);
    close();
    // Ends the message loop as soon as it runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
    return;
  }
  operation_log_.Init(zwil::ReadLogSettingsFile(zwil::LogSettingsFilePath()));
  ResetCursorStack();
  show();
}

void TMainForm::E1Click() {
  close();
}

// ---- The cursor stack ----------------------------------------------------------------------

void TMainForm::ResetCursorStack() {
  cursor_stack_.Reset();
}

void TMainForm::PushCursor(zwil::CursorId cursor) {
  if (!cursor_stack_.Push(screen_cursor_)) return;
  SetScreenCursor(cursor);
  repaint();
}

void TMainForm::PopCursor() {
  const auto saved = cursor_stack_.Pop();
  if (!saved) return;
  SetScreenCursor(*saved);
  repaint();
}

void TMainForm::SetScreenCursor(zwil::CursorId cursor) {
  screen_cursor_ = cursor;
  if (cursor == zwil::crDefault) {
    if (override_cursor_set_) QGuiApplication::restoreOverrideCursor();
    override_cursor_set_ = false;
    return;
  }
  const QCursor shape(CursorShapeOf(cursor));
  if (override_cursor_set_) {
    QGuiApplication::changeOverrideCursor(shape);
  } else {
    QGuiApplication::setOverrideCursor(shape);
    override_cursor_set_ = true;
  }
}

// ---- Messages ------------------------------------------------------------------------------

void TMainForm::WriteLog(int level, const QString& text) const {
  const QByteArray bytes = zwil::ToEngineText(text);
  operation_log_.Write(level, std::string_view(bytes.constData(), bytes.size()));
}

std::int32_t TMainForm::ShowMessageDialog(const QString& message, zwil::MessageKind kind,
                                          zwil::MessageButtonSet buttons) {
  WriteLog(kMessageLine, Text(APPDEF::LogMessagePrefix) + message + Text(APPDEF::LogMessageSuffix));
  const std::int32_t result =
      bsSkinMessage1->Show(MainForm ? MainForm : this, message, kind, buttons);
  const std::string_view name = zwil::MessageResultLogName(result);
  WriteLog(kMessageLine, Text(APPDEF::LogButtonPrefix) +
                             QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size())) +
                             Text(APPDEF::LogButtonSuffix));
  return result;
}

std::int32_t TMainForm::ConfirmFileAction(const QString& prefix, const QString& suffix,
                                          const QString& name, const QString& directory) {
  return ShowMessageDialog(prefix + directory + QLatin1Char('/') + name + suffix,
                           zwil::MessageKind::Confirmation, zwil::kButtonsYesNoCancelYesToAll);
}

void TMainForm::SetDirectoryChooser(zwil::DirectoryChooser* chooser) {
  if (chooser == nullptr) chooser = &file_dialog_chooser_;
  bsSkinSelectDirectoryDialog1.Chooser = chooser;
  bsSkinSelectDirectoryDialog2.Chooser = chooser;
}

void TMainForm::SetMessagePresenter(zwil::MessagePresenter* presenter) {
  bsSkinMessage1 = presenter != nullptr ? presenter : &skin_message_box_;
}

// ---- The conditions panel ------------------------------------------------------------------

namespace {

bool IsListed(const QListWidget& list, const QString& text) {
  for (int i = 0; i < list.count(); ++i) {
    if (list.item(i)->text() == text) return true;
  }
  return false;
}

void DeleteSelectedItems(QListWidget& list) {
  for (int i = list.count() - 1; i >= 0; --i) {
    if (list.item(i)->isSelected()) delete list.takeItem(i);
  }
}

}  // namespace

bool TMainForm::IsDirectoryListed(const QString& text) const {
  return IsListed(*ui->lsSearchDirectory, text);
}

bool TMainForm::IsExtensionListed(const QString& text) const {
  return IsListed(*ui->lsSearchExtension, text);
}

void TMainForm::btnAddDirecrotyClick() {
  bsSkinSelectDirectoryDialog1.InitialDir = last_directory_;
  const auto chosen = bsSkinSelectDirectoryDialog1.Execute(this);
  if (!chosen) {
    UpdateSearchButtons();
    return;
  }
  if (IsDirectoryListed(*chosen)) return;
  ui->lsSearchDirectory->addItem(*chosen);
  last_directory_ = *chosen;
  UpdateSearchButtons();
}

void TMainForm::btnDeleteDirectoryClick() {
  DeleteSelectedItems(*ui->lsSearchDirectory);
  UpdateSearchButtons();
}

void TMainForm::btnClearDirectoryClick() {
  ui->lsSearchDirectory->clear();
  UpdateSearchButtons();
}

void TMainForm::btnAddExtensionClick() {
  const QString text = ui->txtInputExtension->text();
  if (text.isEmpty() || IsExtensionListed(text)) return;
  ui->lsSearchExtension->addItem(text);
  ui->txtInputExtension->clear();
  ui->txtInputExtension->setFocus(Qt::OtherFocusReason);
}

void TMainForm::btnDeleteExtensionClick() {
  DeleteSelectedItems(*ui->lsSearchExtension);
}

void TMainForm::btnClearExtensionClick() {
  ui->lsSearchExtension->clear();
}

void TMainForm::UpdateSearchButtons() {
  const auto states = zwil::SearchButtonStatesFor(search_running_, ui->lsSearchDirectory->count());
  // The cancel button changes first: while a search runs one of the two stays usable.
  ui->btnCancel->setEnabled(states.cancel_enabled);
  ui->btnExecute->setEnabled(states.execute_enabled);
}

// ---- The search run ------------------------------------------------------------------------

void TMainForm::SetStatusText(const QString& text) {
  pnlStatus->setText(text);
  emit StatusTextChanged(text);
}

void TMainForm::btnExecuteClick() {
  if (ZwilIsActive() != 0) return;
  PushAppStartCursor();
  SetStatusText(Text(APPDEF::StatusSearchStarting));
  progress_updating_ = false;
  result_count_ = 0;
  shown_node_index_ = -1;
  ZwilStartFileSearching();
  SetupResultGrid();
  ClearResultTree();

  std::int32_t criterion = ZWIL_MATCH_NAME;
  if (ui->rbMatchFilename->isChecked()) criterion = ZWIL_MATCH_NAME;
  if (ui->rbMatchSize->isChecked()) criterion = ZWIL_MATCH_SIZE;
  if (ui->rbMatchBinary->isChecked()) criterion = ZWIL_MATCH_CONTENT;
  const std::int32_t detail = ui->mnuDetail->isChecked() ? 1 : 0;

  SetStatusText(Text(APPDEF::StatusSettingExtensions));
  ZwilClearSearchExtension();
  if (ui->lsSearchExtension->count() > 0) {
    for (int i = 0; i < ui->lsSearchExtension->count(); ++i) {
      ZwilAddSearchExtension(
          zwil::ToEngineText(ui->lsSearchExtension->item(i)->text()).constData());
    }
    ZwilSetExtensionSearchType(ui->rbSearchExtension->isChecked() ? ZWIL_EXTENSIONS_ONLY
                                                                  : ZWIL_EXTENSIONS_EXCLUDE);
  } else {
    ZwilSetExtensionSearchType(ZWIL_EXTENSIONS_ALL);
  }

  SetStatusText(Text(APPDEF::StatusSettingDirectories));
  for (int i = 0; i < ui->lsSearchDirectory->count(); ++i) {
    ZwilAddSearchDirectory(zwil::ToEngineText(ui->lsSearchDirectory->item(i)->text()).constData());
  }

  SetStatusText(Text(APPDEF::StatusSearchingFiles));
  LiveRecords().Reset();
  row_marks_.clear();

  ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, criterion, detail, &SearchProgressCallback);
  search_running_ = true;
  UpdateSearchButtons();

  // Keep the window working while the engine searches. The loop sleeps in the event wait, and
  // the timer wakes it in time for the next look at the engine.
  QTimer wake;
  wake.start(kPollInterval);
  while (ZwilIsSearching() != 0) {
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    LiveRecords().Poll();
    UpdateProgressLabels();
  }
  wake.stop();

  SetStatusText(Text(APPDEF::StatusCheckingDuplicates));
  LoadSearchResults();
  ShowDuplicateCount();
  SetStatusText(Text(APPDEF::StatusShowingDuplicates));
  ShowSearchResults();
  LiveRecords().PollInfo();
  UpdateResultCounts();
  UpdateProgressLabels();
  SetStatusText(Text(APPDEF::StatusSearchFinished));
  search_running_ = false;
  UpdateSearchButtons();
  PopCursor();
}

void TMainForm::btnCancelClick() {
  if (ZwilIsActive() == 0) return;
  ZwilAbortFileSearching();
  search_running_ = false;
  UpdateSearchButtons();
}

void TMainForm::UpdateProgressLabels() {
  if (progress_updating_) return;
  progress_updating_ = true;
  const auto live = LiveRecords().Read();
  const auto file_count = static_cast<std::int32_t>(live.info.FileCount);
  if (last_shown_file_count_ != file_count) {
    ui->lblSearching->setText(zwil::FieldText(live.file.Directory));
    ui->lblNumberOfFiles->setText(QString::number(live.info.FileCount));
    ui->lblNumberOfDuplicatedFiles->setText(QString::number(live.info.DuplicateCount));
    ui->lblSearching->repaint();
    ui->lblNumberOfFiles->repaint();
    ui->lblNumberOfDuplicatedFiles->repaint();
    last_shown_file_count_ = file_count;
  }
  progress_updating_ = false;
}

void TMainForm::ShowDuplicateCount() {
  ui->lblNumberOfDuplicatedFiles->setText(
      QString::number(LiveRecords().Read().info.DuplicateCount));
  ui->lblNumberOfDuplicatedFiles->repaint();
}

void TMainForm::LoadSearchResults() {
  const std::int32_t n = std::max<std::int32_t>(ZwilGetDuplicatedFileInfoSize(), 0);
  const auto count = static_cast<std::size_t>(n);
  try {
    row_marks_.assign(count, 0);
    result_records_.clear();
    result_records_.shrink_to_fit();
    result_records_.resize(count);  // one allocation for all records
  } catch (const std::bad_alloc&) {
    row_marks_.clear();
    ShowMessageDialog(Text(APPDEF::ResultAllocationFailedText), zwil::MessageKind::Error,
                      zwil::kButtonsOk);
    return;
  }
  result_count_ = n;
  if (n == 0) return;
  DuplicatedFileInfo buffer{};
  ZwilGetFirstDuplicatedFileInfo(&buffer);
  for (std::size_t stored = 0;;) {
    std::memcpy(&result_records_[stored++], &buffer, sizeof buffer);
    if (stored >= count || ZwilGetNextDuplicatedFileInfo(&buffer) != 0) break;
  }
}

// ---- The result views ----------------------------------------------------------------------

void TMainForm::SetupResultGrid() {
  zwil::ResultGridModel& grid = *grid_model_;
  if (grid.RowCount() > 2) {
    for (int row = 1; row < grid.RowCount(); ++row) {
      for (int col = 0; col < grid.ColCount(); ++col) grid.SetCell(col, row, QString());
    }
  }
  const GridLayout layout = GridLayoutFor(ui->mnuTreeView->isChecked(), ui->mnuDetail->isChecked());
  grid.SetRowCount(2);
  grid.SetColCount(static_cast<int>(layout.titles.size()));
  for (int col = 0; const int width : layout.widths)
    ui->lsSearchResult->setColumnWidth(col++, width);
  // Until the window has been laid out the grid has no width yet; its first resize then sets
  // the last column.
  last_column_pending_ = true;
  if (isVisible()) SetLastColumnWidth();
  for (int col = 0; const char* title : layout.titles) grid.SetCell(col++, 0, Text(title));
  for (int col = 0; col < grid.ColCount(); ++col) grid.SetCell(col, 1, QString());
}

void TMainForm::SetLastColumnWidth() {
  // The last column takes what the others leave of the grid's width (inside its frame, not
  // counting scroll bars, which the grid shows only when needed).
  QTableView* view = ui->lsSearchResult;
  const int last = grid_model_->ColCount() - 1;
  last_column_pending_ = false;
  if (last < 0) return;
  int rest = view->width() - 2 * view->frameWidth();
  for (int col = 0; col < last; ++col) rest -= view->columnWidth(col);
  view->setColumnWidth(last, std::max(rest, 0));
}

bool TMainForm::eventFilter(QObject* watched, QEvent* event) {
  if (watched == ui->lsSearchResult->viewport() && event->type() == QEvent::Resize &&
      last_column_pending_) {
    SetLastColumnWidth();
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::ShowSearchResults() {
  shown_row_count_ = 0;
  const bool tree_view = ui->mnuTreeView->isChecked();
  grid_model_->SetRowCount(result_count_ == 0 || tree_view ? 2 : result_count_ + 1);
  ClearResultTree();
  if (result_count_ == 0) return;
  if (!tree_view) {
    const bool detailed = ui->mnuDetail->isChecked();
    for (std::int32_t i = 0; i < result_count_; ++i) {
      const DuplicatedFileInfo& record = result_records_[static_cast<std::size_t>(i)];
      if (detailed) {
        grid_model_->SetRow(
            i + 1, {zwil::FieldText(record.FileName), zwil::FieldText(record.SizeText),
                    zwil::FieldText(record.LastWriteTimeText), zwil::FieldText(record.Directory)});
      } else {
        grid_model_->SetRow(i + 1,
                            {zwil::FieldText(record.FileName), zwil::FieldText(record.Directory)});
      }
    }
    shown_row_count_ = result_count_;
  }
  repaint();
}

void TMainForm::UpdateResultCounts() {
  ui->lblNumberOfFiles->setText(QString::number(LiveRecords().Read().info.FileCount));
  ui->lblNumberOfDuplicatedFiles->setText(QString::number(result_count_));
}

void TMainForm::UpdateTreeVisibility() {
  ui->spTreePanel->setVisible(ui->mnuTreeView->isChecked());
  // The splitter hides or shows its handle with the panel, also while the window is hidden.
  ui->spSearchResult->refresh();
}

void TMainForm::ClearResultTree() {
  ui->SearchResultTree->clear();
}

// ---- Menus and the grid's events -----------------------------------------------------------

void TMainForm::mnuDetailClick() {
  // The action has already toggled its check mark.
  SetupResultGrid();
  ClearResultTree();
}

void TMainForm::mnuTreeViewClick() {
  UpdateTreeVisibility();
  SetupResultGrid();
}

void TMainForm::mnuVersionClick() {
  WriteLog(zwil::OperationLog::kOperationLine, Text(APPDEF::LogVersionMenuChosen));
  if (IGForm == nullptr) return;
  IGForm->setWindowTitle(Text(APPDEF::VersionDialogCaption));
  for (const char* line :
       {APPDEF::VersionTitleLine, APPDEF::VersionNumberLine, APPDEF::MakerWebAddress}) {
    IGForm->SetText(line);
  }
  IGForm->ResizeMemo(248, 64);
  // Not modal: the main window stays usable while the dialog is open.
  IGForm->show();
  IGForm->raise();
  IGForm->activateWindow();
}

void TMainForm::mnuEditClick() {}
void TMainForm::mnuOpenClick() {}
void TMainForm::mnuPrintClick() {}
void TMainForm::mnuDeleteClick() {}
void TMainForm::mnuCopyClick() {}
void TMainForm::mnuMoveClick() {}
void TMainForm::lsSearchResultClick() {}
void TMainForm::lsSearchResultDblClick() {}
