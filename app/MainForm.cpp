#include "MainForm.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <QWheelEvent>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <new>
#include <optional>

#include "APPDEF.h"
#include "Memo.h"
#include "engine_text.h"
#include "fonts.h"
#include "live_search_records.h"
#include "log_settings_file.h"
#include "result_grid_delegate.h"
#include "result_grid_model.h"
#include "result_tree_widget.h"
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

// The background of a marked grid row.
const QColor MarkColor(217, 240, 210);

// The answers to the delete question that the file actions tell apart.
const std::int32_t kAnswerYes = zwil::MessageButtonResult(zwil::MessageButton::Yes);
const std::int32_t kAnswerCancel = zwil::MessageButtonResult(zwil::MessageButton::Cancel);
const std::int32_t kAnswerYesToAll = zwil::MessageButtonResult(zwil::MessageButton::YesToAll);

// The grid's columns for a display form.
struct GridLayout {
  std::vector<zwil::ResultColumn> columns;
  std::vector<int> widths;  // all columns but the last, which takes the rest
};

GridLayout GridLayoutFor(bool tree_view, bool detailed) {
  using zwil::ResultField;
  const zwil::ResultColumn name{Text(APPDEF::ColumnFileName), ResultField::FileName};
  const zwil::ResultColumn size{Text(APPDEF::ColumnSize), ResultField::SizeText};
  const zwil::ResultColumn time{Text(APPDEF::ColumnLastWriteTime), ResultField::LastWriteTimeText};
  const zwil::ResultColumn path{Text(APPDEF::ColumnPath), ResultField::Directory};
  if (!tree_view && !detailed) return {{name, path}, {100}};
  if (!tree_view) return {{name, size, time, path}, {100, 100, 100}};
  if (!detailed) return {{path}, {}};
  return {{size, time, path}, {100, 100}};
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
  // The extension box takes texts of any length.
  ui->txtInputExtension->setMaxLength(std::numeric_limits<int>::max());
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

  // The grid: a string grid's rows under a table view, each data row showing the fields of its
  // result record; one title row, no title column, rows 20 high, grid lines in the window-text
  // colour, columns the user can resize. Marked rows are painted by lsSearchResultDrawCell.
  grid_model_ = new zwil::ResultGridModel(result_records_, this);
  QTableView* grid = ui->lsSearchResult;
  grid->setModel(grid_model_);
  grid->setItemDelegate(new zwil::ResultGridDelegate(
      [this](QPainter& canvas, const zwil::GridCanvasCell& cell) {
        return lsSearchResultDrawCell(canvas, cell);
      },
      grid));
  grid->verticalHeader()->hide();
  grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  grid->verticalHeader()->setDefaultSectionSize(20);
  grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  grid->horizontalHeader()->setHighlightSections(false);
  grid->horizontalHeader()->setFixedHeight(20);  // the title row is as high as the others
  grid->setStyleSheet(QStringLiteral("QTableView { gridline-color: palette(window-text); }"));
  grid->verticalScrollBar()->setObjectName(QStringLiteral("bsSkinScrollBar1"));
  grid->horizontalScrollBar()->setObjectName(QStringLiteral("bsSkinScrollBar2"));
  grid->viewport()->installEventFilter(this);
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
  // The title row belongs to the grid as well.
  grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) {
            bsSkinPopupMenu1->popup(ui->lsSearchResult->horizontalHeader()->mapToGlobal(position));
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
  connect(ui->SearchResultTree, &zwil::ResultTreeWidget::KeyReleased, this,
          &TMainForm::SearchResultTreeKeyUp);
  connect(ui->SearchResultTree, &zwil::ResultTreeWidget::MousePressed, this,
          &TMainForm::SearchResultTreeMouseDown);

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
  // First shown at the centre of the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
  }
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
      (MainForm ? MainForm : this)
          ->bsSkinMessage1->Show(MainForm ? MainForm : this, message, kind, buttons);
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

void TMainForm::SetResultRecords(std::vector<DuplicatedFileInfo> records) {
  result_records_ = std::move(records);
  result_count_ = static_cast<std::int32_t>(result_records_.size());
  row_marks_.assign(result_records_.size(), 0);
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
  // Directory rows are 20 pixels high.
  ui->lsSearchDirectory->item(ui->lsSearchDirectory->count() - 1)->setSizeHint(QSize(0, 20));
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
  const GridLayout layout = GridLayoutFor(ui->mnuTreeView->isChecked(), ui->mnuDetail->isChecked());
  grid.BeginUpdate();
  if (grid.RowCount() > 2) grid.ClearDataRows();
  grid.SetRowCount(2);
  grid.SetColumns(layout.columns);
  grid.SetRowRecord(1, zwil::ResultGridModel::kNoRecord);
  grid.EndUpdate();
  for (int col = 0; const int width : layout.widths)
    ui->lsSearchResult->setColumnWidth(col++, width);
  // Until the window has been laid out the grid has no width yet; its first resize then sets
  // the last column.
  last_column_pending_ = true;
  if (isVisible()) SetLastColumnWidth();
  // The emptied grid shows no file: no row can be marked or acted on until files are listed
  // again, and choosing a tree node lists its set anew.
  shown_row_count_ = 0;
  ClearRowMarks();
  shown_node_index_ = -1;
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
  if (watched == ui->lsSearchResult->viewport()) {
    if (event->type() == QEvent::Resize && last_column_pending_) SetLastColumnWidth();
    if (event->type() == QEvent::Wheel) {
      // One row per step of the vertical wheel; the grid's own wheel handling, which would also
      // move the current row, does not run for it.
      const int turn = static_cast<QWheelEvent*>(event)->angleDelta().y();
      if (turn == 0) return false;
      wheel_steps_ += turn;
      for (; wheel_steps_ <= -QWheelEvent::DefaultDeltasPerStep;
           wheel_steps_ += QWheelEvent::DefaultDeltasPerStep) {
        lsSearchResultMouseWheelDown();
      }
      for (; wheel_steps_ >= QWheelEvent::DefaultDeltasPerStep;
           wheel_steps_ -= QWheelEvent::DefaultDeltasPerStep) {
        lsSearchResultMouseWheelUp();
      }
      return true;
    }
  }
  return QMainWindow::eventFilter(watched, event);
}

void TMainForm::ShowSearchResults() {
  shown_row_count_ = 0;
  const bool tree_view = ui->mnuTreeView->isChecked();
  if (result_count_ == 0 || tree_view) {
    grid_model_->BeginUpdate();
    grid_model_->SetRowCount(2);
    grid_model_->SetRowRecord(1, zwil::ResultGridModel::kNoRecord);
    grid_model_->EndUpdate();
  }
  ClearResultTree();
  if (result_count_ == 0) return;
  if (tree_view) {
    BuildResultTree();
  } else {
    // Each row refers to its record: the texts are made only for the rows on screen.
    grid_model_->ShowRecordRange(0, result_count_);
    ui->lsSearchResult->scrollToTop();
    shown_row_count_ = result_count_;
  }
  repaint();
}

void TMainForm::UpdateResultCounts() {
  ui->lblNumberOfFiles->setText(QString::number(LiveRecords().Read().info.FileCount));
  ui->lblNumberOfDuplicatedFiles->setText(QString::number(result_count_));
}

TMainForm::RowFile TMainForm::GetRowFile(int row) const {
  const std::int32_t record = grid_model_->RowRecord(row);
  if (record < 0 || static_cast<std::size_t>(record) >= result_records_.size()) return {};
  const DuplicatedFileInfo& info = result_records_[static_cast<std::size_t>(record)];
  return {zwil::FieldBytes(info.FileName), zwil::FieldBytes(info.Directory)};
}

bool TMainForm::IsRowMarked(int row) const {
  const auto index = static_cast<std::size_t>(row - 1);
  return row >= 1 && index < row_marks_.size() && row_marks_[index] != 0;
}

void TMainForm::UnmarkRow(int row) {
  const auto index = static_cast<std::size_t>(row - 1);
  if (row >= 1 && index < row_marks_.size()) row_marks_[index] = 0;
}

void TMainForm::ToggleRowMark(int row) {
  // Only a row that holds a file can be marked.
  if (row < 1 || row > result_count_ || row > shown_row_count_) return;
  const auto index = static_cast<std::size_t>(row - 1);
  if (index >= row_marks_.size()) return;
  row_marks_[index] = row_marks_[index] != 0 ? 0 : 1;
  RepaintResultGrid();
}

void TMainForm::ClearRowMarks() {
  std::fill(row_marks_.begin(), row_marks_.end(), std::uint8_t{0});
  RepaintResultGrid();
}

void TMainForm::RepaintResultGrid() {
  ui->lsSearchResult->viewport()->update();
}

bool TMainForm::lsSearchResultDrawCell(QPainter& canvas, const zwil::GridCanvasCell& cell) const {
  // Only the rows that show files are painted here; the toolkit paints the others.
  if (form_creating_ || shown_row_count_ == 0 || cell.row > shown_row_count_) return false;
  QBrush brush = cell.brush;
  QColor pen = cell.pen;
  if (IsRowMarked(cell.row)) {
    brush = MarkColor;
    pen = ui->lsSearchResult->palette().color(QPalette::Text);
  }
  // The whole cell in the row's colour, the text from its top-left corner, clipped to the cell.
  canvas.fillRect(cell.rect, brush);
  canvas.setClipRect(cell.rect);
  canvas.setFont(cell.font);
  canvas.setPen(pen);
  canvas.drawText(cell.rect, Qt::AlignLeft | Qt::AlignTop,
                  grid_model_->Cell(cell.column, cell.row));
  return true;
}

void TMainForm::lsSearchResultClick(const QModelIndex& cell) {
  if (cell.isValid()) ToggleRowMark(cell.row() + 1);
}

void* TMainForm::WindowHandle() {
  return reinterpret_cast<void*>(winId());
}

void TMainForm::lsSearchResultDblClick(const QModelIndex& cell) {
  if (!cell.isValid()) return;
  const RowFile file = GetRowFile(cell.row() + 1);
  if (file.name.isEmpty()) return;
  ZwilShellExecute(WindowHandle(), file.name.constData(), file.directory.constData(),
                   ZWIL_VERB_OPEN);
}

void TMainForm::lsSearchResultMouseWheelDown() {
  // Not past the point where the last row shows whole.
  QScrollBar* bar = ui->lsSearchResult->verticalScrollBar();
  const int top_row = bar->value() + 1;
  const int visible_rows = ui->lsSearchResult->viewport()->height() /
                           ui->lsSearchResult->verticalHeader()->defaultSectionSize();
  if (top_row + visible_rows < grid_model_->RowCount()) bar->setValue(bar->value() + 1);
}

void TMainForm::lsSearchResultMouseWheelUp() {
  QScrollBar* bar = ui->lsSearchResult->verticalScrollBar();
  if (bar->value() + 1 > 1) bar->setValue(bar->value() - 1);
}

// ---- The tree view -------------------------------------------------------------------------

void TMainForm::UpdateTreeVisibility() {
  ui->spTreePanel->setVisible(ui->mnuTreeView->isChecked());
  // The splitter hides or shows its handle with the panel, also while the window is hidden.
  ui->spSearchResult->refresh();
  repaint();
}

void TMainForm::ClearResultTree() {
  ui->SearchResultTree->clear();
}

void TMainForm::BuildResultTree() {
  // One node per run of records with the same folded name; the node keeps the name's bytes.
  QList<QTreeWidgetItem*> nodes;
  QByteArray previous;
  for (std::int32_t i = 0; i < result_count_; ++i) {
    const DuplicatedFileInfo& record = result_records_[static_cast<std::size_t>(i)];
    if (zwil::FieldEquals(record.FoldedName, previous)) continue;
    previous = zwil::FieldBytes(record.FoldedName);
    auto* node = new QTreeWidgetItem(QStringList{zwil::FieldText(record.FoldedName)});
    node->setData(0, Qt::UserRole, previous);
    nodes.append(node);
  }
  ui->SearchResultTree->addTopLevelItems(nodes);
}

void TMainForm::ShowTreeSelection() {
  QTreeWidgetItem* node = ui->SearchResultTree->currentItem();
  if (node == nullptr || !node->isSelected()) return;
  const int index = ui->SearchResultTree->indexOfTopLevelItem(node);
  if (index == shown_node_index_) return;
  shown_node_index_ = index;
  selected_set_key_ = node->data(0, Qt::UserRole).toByteArray();
  ShowDuplicateSet(selected_set_key_);
}

void TMainForm::ShowDuplicateSet(const QByteArray& key) {
  PushWaitCursor();
  ClearRowMarks();
  shown_row_count_ = 0;
  std::int32_t first = 0;
  while (first < result_count_ &&
         !zwil::FieldEquals(result_records_[static_cast<std::size_t>(first)].FoldedName, key)) {
    ++first;
  }
  std::int32_t count = 0;
  while (
      first + count < result_count_ &&
      zwil::FieldEquals(result_records_[static_cast<std::size_t>(first + count)].FoldedName, key)) {
    ++count;
  }
  if (count == 0) {
    grid_model_->BeginUpdate();
    grid_model_->SetRowCount(2);
    grid_model_->SetRowRecord(1, zwil::ResultGridModel::kNoRecord);
    grid_model_->EndUpdate();
  } else {
    grid_model_->ShowRecordRange(first, count);
    ui->lsSearchResult->scrollToTop();
    shown_row_count_ = count;
  }
  PopCursor();
}

void TMainForm::SearchResultTreeKeyUp(int key) {
  if (key == Qt::Key_Up || key == Qt::Key_Down) ShowTreeSelection();
}

void TMainForm::SearchResultTreeMouseDown(Qt::MouseButton /*button*/) {
  ShowTreeSelection();
}

// ---- Menus ---------------------------------------------------------------------------------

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

// ---- The file actions ----------------------------------------------------------------------

void TMainForm::mnuEditClick() {
  RunFileAction(zwil::faEdit);
}

void TMainForm::mnuOpenClick() {
  RunFileAction(zwil::faOpen);
}

void TMainForm::mnuPrintClick() {
  RunFileAction(zwil::faPrint);
}

void TMainForm::mnuDeleteClick() {
  RunFileAction(zwil::faDelete);
}

void TMainForm::mnuCopyClick() {
  RunFileAction(zwil::faCopy);
}

void TMainForm::mnuMoveClick() {
  RunFileAction(zwil::faMove);
}

void TMainForm::RunFileAction(zwil::FileAction action) {
  QByteArray target;
  if (action == zwil::faCopy || action == zwil::faMove) {
    bsSkinSelectDirectoryDialog2.Title =
        Text(action == zwil::faCopy ? APPDEF::CopyTargetDirectoryTitle
                                    : APPDEF::MoveTargetDirectoryTitle);
    const auto chosen = bsSkinSelectDirectoryDialog2.Execute(this);
    if (!chosen) return;
    bsSkinSelectDirectoryDialog2.InitialDir = *chosen;  // the next copy or move starts there
    target = zwil::ToEngineText(*chosen);
  }
  if (ui->mnuTreeView->isChecked()) {
    RunTreeFileAction(action, target);
  } else {
    RunListFileAction(action, target);
  }
  UpdateResultCounts();
  RepaintResultGrid();
}

std::int32_t TMainForm::AskToDelete(const RowFile& file) {
  return ConfirmFileAction(Text(APPDEF::DeleteQuestionPrefix), Text(APPDEF::DeleteQuestionSuffix),
                           QString::fromLocal8Bit(file.name),
                           QString::fromLocal8Bit(file.directory));
}

void TMainForm::RunTreeFileAction(zwil::FileAction action, const QByteArray& target) {
  // The records of the files that went are removed once all rows are done, so that every row
  // keeps its record while the questions are open.
  std::vector<std::int32_t> gone;
  std::optional<std::int32_t> answer;
  for (int row = 1; row <= shown_row_count_; ++row) {
    if (!IsRowMarked(row)) continue;
    const RowFile file = GetRowFile(row);
    if (file.name.isEmpty()) continue;
    const char* name = file.name.constData();
    const char* directory = file.directory.constData();
    if (action == zwil::faDelete) {
      if (answer != kAnswerYesToAll) answer = AskToDelete(file);
      if (answer == kAnswerCancel) break;
      if ((answer == kAnswerYes || answer == kAnswerYesToAll) &&
          ZwilDeleteFile(name, directory) == ZWIL_OK) {
        gone.push_back(grid_model_->RowRecord(row));
      }
    } else if (action == zwil::faCopy) {
      ZwilCopyFile(name, directory, target.constData());
    } else if (action == zwil::faMove) {
      if (ZwilMoveFile(name, directory, target.constData()) == ZWIL_OK) {
        gone.push_back(grid_model_->RowRecord(row));
      }
    } else if (zwil::IsShellVerb(action)) {
      ZwilShellExecute(WindowHandle(), name, directory, action);
    }
  }
  RemoveResultRecords(std::move(gone));
  ClearRowMarks();
  ShowDuplicateSet(selected_set_key_);
}

void TMainForm::RunListFileAction(zwil::FileAction action, const QByteArray& target) {
  // A marked row goes from the grid when its file has been deleted or moved; every other row
  // loses its mark and stays.
  std::optional<std::int32_t> answer;
  for (int row = 1; row <= shown_row_count_; ++row) {
    if (!IsRowMarked(row)) continue;
    const RowFile file = GetRowFile(row);
    if (file.name.isEmpty()) {
      UnmarkRow(row);
      continue;
    }
    const char* name = file.name.constData();
    const char* directory = file.directory.constData();
    if (action == zwil::faDelete) {
      if (answer != kAnswerYesToAll && answer != kAnswerCancel) answer = AskToDelete(file);
      const bool confirmed = answer == kAnswerYes || answer == kAnswerYesToAll;
      if (!confirmed || ZwilDeleteFile(name, directory) != ZWIL_OK) UnmarkRow(row);
    } else if (action == zwil::faCopy) {
      ZwilCopyFile(name, directory, target.constData());
    } else if (action == zwil::faMove) {
      if (ZwilMoveFile(name, directory, target.constData()) != ZWIL_OK) UnmarkRow(row);
    } else if (zwil::IsShellVerb(action)) {
      ZwilShellExecute(WindowHandle(), name, directory, action);
    }
  }
  if (action == zwil::faDelete || action == zwil::faMove) CloseUpResultGrid();
}

void TMainForm::CloseUpResultGrid() {
  // The marked rows are dropped and the others move up in their order. The top row and the
  // current row keep their numbers where the grid still has them.
  QTableView* view = ui->lsSearchResult;
  const int top_row = view->verticalScrollBar()->value();
  const int current_row = view->currentIndex().row();
  const int current_column = std::max(view->currentIndex().column(), 0);
  zwil::ResultGridModel& grid = *grid_model_;
  const std::int32_t shown = shown_row_count_;
  grid.BeginUpdate();
  int write = 1;
  for (int row = 1; row <= shown; ++row) {
    if (IsRowMarked(row)) {
      --shown_row_count_;
      continue;
    }
    if (row != write) grid.SetRowRecord(write, grid.RowRecord(row));
    ++write;
  }
  const int kept = write - 1;
  grid.SetRowCount(kept == 0 ? 2 : kept + 1);
  if (kept == 0) grid.SetRowRecord(1, zwil::ResultGridModel::kNoRecord);
  grid.EndUpdate();
  ClearRowMarks();
  const std::int32_t removed = shown - kept;
  LiveRecords().LowerFileCount(static_cast<std::uint32_t>(removed));
  result_count_ -= removed;
  view->verticalScrollBar()->setValue(top_row);
  if (current_row >= 0 && kept > 0) {
    view->selectionModel()->setCurrentIndex(
        grid.index(std::min(current_row, kept - 1), current_column),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

bool TMainForm::RemoveResultRecord(const QByteArray& name, const QByteArray& directory) {
  for (std::int32_t i = 0; i < result_count_; ++i) {
    const DuplicatedFileInfo& record = result_records_[static_cast<std::size_t>(i)];
    if (zwil::FieldEquals(record.FileName, name) &&
        zwil::FieldEquals(record.Directory, directory)) {
      RemoveResultRecords({i});
      return true;
    }
  }
  return false;
}

void TMainForm::RemoveResultRecords(std::vector<std::int32_t> records) {
  // The loaded records that remain move up in their order; the places freed at the end are
  // zeroed, and ResultCount counts the records that remain.
  std::sort(records.begin(), records.end());
  records.erase(std::unique(records.begin(), records.end()), records.end());
  std::erase_if(records, [this](std::int32_t i) { return i < 0 || i >= result_count_; });
  if (records.empty()) return;
  auto next_gone = records.begin();
  std::size_t write = static_cast<std::size_t>(records.front());
  for (std::size_t read = write; read < static_cast<std::size_t>(result_count_); ++read) {
    if (next_gone != records.end() && static_cast<std::size_t>(*next_gone) == read) {
      ++next_gone;
      continue;
    }
    std::memcpy(&result_records_[write++], &result_records_[read], sizeof(DuplicatedFileInfo));
  }
  std::memset(&result_records_[write], 0,
              (static_cast<std::size_t>(result_count_) - write) * sizeof(DuplicatedFileInfo));
  result_count_ = static_cast<std::int32_t>(write);
}
