#include "MainForm.h"

#include <QCoreApplication>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QScreen>
#include <QScrollBar>
#include <QStatusBar>
#include <QTimer>
#include <limits>
#include <optional>

#include "APPDEF.h"
#include "Memo.h"
#include "engine_results.h"
#include "engine_text.h"
#include "fonts.h"
#include "log_settings_file.h"
#include "platform/trash.h"
#include "problems_dialog.h"
#include "program_text.h"
#include "result_grid_model.h"
#include "result_grid_view.h"
#include "result_tree_model.h"
#include "result_tree_view.h"
#include "search_buttons.h"
#include "ui_MainForm.h"

TMainForm* MainForm = nullptr;

namespace {

constexpr int kMessageLine = zwil::OperationLog::kMessageLine;
using zwil::Text;

}  // namespace

TMainForm::TMainForm(QWidget* parent) : QMainWindow(parent), ui(std::make_unique<Ui::MainForm>()) {
  MainForm = this;
  ui->setupUi(this);
  setFont(zwil::WindowFont());
  setAttribute(Qt::WA_QuitOnClose);

  // The skinned controls use the control font; the progress strip and the grid keep the
  // window's font. Each part's controls take their font from it.
  const QFont control_font = zwil::ControlFont();
  for (QWidget* part : std::initializer_list<QWidget*>{ui->bsSkinMainMenuBar1, ui->bsSkinPanel4,
                                                       ui->bsSkinGroupBox4, ui->bsSkinStatusBar1}) {
    part->setFont(control_font);
  }
  for (QWidget* part : std::initializer_list<QWidget*>{ui->bsSkinPanel1, ui->lsSearchResult}) {
    part->setFont(zwil::WindowFont());
  }
  for (QMenu* menu : {ui->N1, ui->V1, ui->mnuMark, ui->mnuHelp, ui->bsSkinPopupMenu1})
    menu->setFont(control_font);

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

  // The grid: each row shows the fields of its result record; marked rows are painted by
  // lsSearchResultDrawCell.
  grid_model_ = new zwil::ResultGridModel(session_, this);
  zwil::ResultGridView* grid = ui->lsSearchResult;
  grid->SetResultModel(grid_model_);
  grid->SetDrawCellHandler([this](QPainter& canvas, const zwil::GridCanvasCell& cell) {
    return lsSearchResultDrawCell(canvas, cell);
  });
  ui->SearchResultTree->verticalScrollBar()->setObjectName(QStringLiteral("sbTreeVScrollBar"));
  ui->SearchResultTree->horizontalScrollBar()->setObjectName(QStringLiteral("sbTreeHScrollBar"));

  // The grid's popup menu, with the trash and the marking items while it is open.
  connect(grid, &QWidget::customContextMenuRequested, this, [this](const QPoint& position) {
    ShowGridPopup(ui->lsSearchResult->viewport()->mapToGlobal(position));
  });
  // The title row belongs to the grid as well.
  grid->horizontalHeader()->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(grid->horizontalHeader(), &QWidget::customContextMenuRequested, this,
          [this](const QPoint& position) {
            ShowGridPopup(ui->lsSearchResult->horizontalHeader()->mapToGlobal(position));
          });
  file_operations_.SetOwner(nullptr);

  // The directory choosers.
  for (auto* dialog : {&bsSkinSelectDirectoryDialog1, &bsSkinSelectDirectoryDialog2}) {
    dialog->Title = Text(APPDEF::SelectSearchDirectoryTitle);
    dialog->InitialDir = QString::fromStdString(zwil::platform::HomeDirectory().string());
    dialog->Chooser = &file_dialog_chooser_;
  }

  // The handlers are connected in the form description; this item only logs its choice.
  connect(ui->mnuGuardLastCopy, &QAction::triggered, this,
          [this] { LogMenuChoice(ui->mnuGuardLastCopy); });
  connect(grid, &zwil::ResultGridView::MouseWheelDown, this,
          &TMainForm::lsSearchResultMouseWheelDown);
  connect(grid, &zwil::ResultGridView::MouseWheelUp, this, &TMainForm::lsSearchResultMouseWheelUp);
  // The tree's nodes read their names from the session when the view paints them.
  tree_model_ = new zwil::ResultTreeModel(session_, this);
  ui->SearchResultTree->setModel(tree_model_);
  connect(ui->SearchResultTree, &zwil::ResultTreeView::KeyReleased, this,
          &TMainForm::SearchResultTreeKeyUp);
  connect(ui->SearchResultTree, &zwil::ResultTreeView::MousePressed, this,
          &TMainForm::SearchResultTreeMouseDown);

  FormCreate();
}

TMainForm::~TMainForm() {
  FormDestroy();
  if (MainForm == this) MainForm = nullptr;
}

void TMainForm::FormCreate() {
  form_creating_ = true;
  controller_.SetLastDirectory(zwil::platform::HomeDirectory().string());
  ui->lblSearching->setText(QString());
  ui->lblNumberOfFiles->setText(QStringLiteral("0"));
  ui->lblNumberOfDuplicatedFiles->setText(QStringLiteral("0"));
  ui->btnCancel->setEnabled(false);
  ui->btnExecute->setEnabled(false);
  UpdateTreeVisibility();
  SetupResultGrid();
  // The desktop's trash; SetTrashOperation may put another operation in its place.
  file_operations_.SetTrashOperation([](const zwil::FileRef& file) {
    return zwil::platform::MoveFileToTrash(file.name.c_str(), file.directory.c_str());
  });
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
                         zwil::MessageKind::Error, zwil::kButtonsOk,
                         zwil::DefaultMessageButton(zwil::kButtonsOk));
    close();
    // Ends the message loop as soon as it runs.
    QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit,
                              Qt::QueuedConnection);
    return;
  }
  operation_log_.Init(zwil::ReadLogSettingsFile(zwil::LogSettingsFilePath()));
  LoadSearchSettings();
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
  if (!cursor_stack_.Push(screen_cursor_.Current())) return;
  screen_cursor_.Set(cursor);
  repaint();
}

void TMainForm::PopCursor() {
  const auto saved = cursor_stack_.Pop();
  if (!saved) return;
  screen_cursor_.Set(*saved);
  repaint();
}

// ---- Messages ------------------------------------------------------------------------------

void TMainForm::WriteLog(int level, const QString& text) const {
  const QByteArray bytes = zwil::ToEngineText(text);
  operation_log_.Write(level, std::string_view(bytes.constData(), bytes.size()));
}

std::int32_t TMainForm::ShowMessageDialog(const QString& message, zwil::MessageKind kind,
                                          zwil::MessageButtonSet buttons,
                                          std::optional<zwil::MessageButton> enter) {
  WriteLog(kMessageLine, Text(APPDEF::LogMessagePrefix) + message + Text(APPDEF::LogMessageSuffix));
  if (!enter) enter = zwil::DefaultMessageButton(buttons);
  const std::int32_t result =
      (MainForm ? MainForm : this)
          ->bsSkinMessage1->Show(MainForm ? MainForm : this, message, kind, buttons, enter);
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

void TMainForm::SetFileNameChooser(zwil::FileNameChooser* chooser) {
  file_name_chooser_ = chooser != nullptr ? chooser : &file_dialog_file_name_chooser_;
}

void TMainForm::SetResultRecords(zwil::ResultRecords records) {
  controller_.SetResultRecords(std::move(records));
  UpdateExportItems();
}

void TMainForm::SetResultRecords(const std::vector<DuplicatedFileInfo>& records) {
  SetResultRecords(zwil::RecordsOfFixedFiles(records));
}

void TMainForm::SetTrashOperation(zwil::EngineFileOperations::TrashOperation trash) {
  file_operations_.SetTrashOperation(std::move(trash));
}

// ---- The conditions panel ------------------------------------------------------------------

namespace {

// The texts of the list's items, in their order, as the engine takes them.
std::vector<std::string> EngineTexts(const QListWidget& list) {
  std::vector<std::string> texts;
  for (int i = 0; i < list.count(); ++i) {
    texts.emplace_back(zwil::ToEngineText(list.item(i)->text()).toStdString());
  }
  return texts;
}

void DeleteSelectedItems(QListWidget& list) {
  for (int i = list.count() - 1; i >= 0; --i) {
    if (list.item(i)->isSelected()) delete list.takeItem(i);
  }
}

}  // namespace

bool TMainForm::IsDirectoryListed(const QString& text) const {
  return !ui->lsSearchDirectory->findItems(text, Qt::MatchExactly).isEmpty();
}

bool TMainForm::IsExtensionListed(const QString& text) const {
  return !ui->lsSearchExtension->findItems(text, Qt::MatchExactly).isEmpty();
}

void TMainForm::btnAddDirecrotyClick() {
  const auto chosen = controller_.ChooseSearchDirectory();
  if (!chosen) {
    UpdateSearchButtons();
    return;
  }
  const QString directory = QFile::decodeName(QByteArray::fromStdString(*chosen));
  if (IsDirectoryListed(directory)) return;
  ui->lsSearchDirectory->addItem(directory);
  // Directory rows are 20 pixels high.
  ui->lsSearchDirectory->item(ui->lsSearchDirectory->count() - 1)->setSizeHint(QSize(0, 20));
  controller_.SetLastDirectory(*chosen);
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
  const auto states =
      zwil::SearchButtonStatesFor(controller_.SearchRunning(), ui->lsSearchDirectory->count());
  // The cancel button changes first: while a search runs one of the two stays usable.
  ui->btnCancel->setEnabled(states.cancel_enabled);
  ui->btnExecute->setEnabled(states.execute_enabled);
  UpdateExportItems();
}

// ---- The search run ------------------------------------------------------------------------

void TMainForm::SetStatusText(const QString& text) {
  pnlStatus->setText(text);
  emit StatusTextChanged(text);
}

void TMainForm::btnExecuteClick() {
  // The conditions as the panel shows them now; edits during the run count for the next one.
  zwil::SearchConditions& conditions = controller_.Conditions();
  if (ui->rbMatchFilename->isChecked()) conditions.criterion = ZWIL_MATCH_NAME;
  if (ui->rbMatchSize->isChecked()) conditions.criterion = ZWIL_MATCH_SIZE;
  if (ui->rbMatchBinary->isChecked()) conditions.criterion = ZWIL_MATCH_CONTENT;
  if (ui->rbMatchBytes->isChecked()) conditions.criterion = ZWIL_MATCH_BYTES;
  conditions.details = ui->mnuDetail->isChecked();
  conditions.extensions = EngineTexts(*ui->lsSearchExtension);
  conditions.extension_mode =
      ui->rbSearchExtension->isChecked() ? ZWIL_EXTENSIONS_ONLY : ZWIL_EXTENSIONS_EXCLUDE;
  conditions.directories = EngineTexts(*ui->lsSearchDirectory);
  controller_.Execute();
}

void TMainForm::btnCancelClick() {
  controller_.Cancel();
}

void TMainForm::UpdateProgressLabels() {
  controller_.UpdateProgressLabels();
}

void TMainForm::ShowDuplicateCount() {
  controller_.ShowDuplicateCount();
}

void TMainForm::LoadSearchResults() {
  controller_.LoadSearchResults();
}

void TMainForm::ShowStatus(std::string_view text) {
  SetStatusText(Text(text));
}

void TMainForm::ShowProgress(std::string_view file, std::uint32_t files, std::uint32_t duplicates) {
  ui->lblSearching->setText(
      QString::fromLocal8Bit(file.data(), static_cast<qsizetype>(file.size())));
  ui->lblNumberOfFiles->setText(QString::number(files));
  ui->lblNumberOfDuplicatedFiles->setText(QString::number(duplicates));
  ui->lblSearching->repaint();
  ui->lblNumberOfFiles->repaint();
  ui->lblNumberOfDuplicatedFiles->repaint();
}

void TMainForm::ShowDuplicatesFound(std::uint32_t duplicates) {
  ui->lblNumberOfDuplicatedFiles->setText(QString::number(duplicates));
  ui->lblNumberOfDuplicatedFiles->repaint();
}

void TMainForm::ProcessPendingEvents(std::chrono::milliseconds wait) {
  // The wait sleeps in the event loop; the timer wakes it in time for the next look at the
  // engine.
  QTimer wake;
  wake.setSingleShot(true);
  wake.start(wait);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void TMainForm::BeginResultsChange() {
  grid_model_->BeginUpdate();
}

void TMainForm::EndResultsChange() {
  grid_model_->EndUpdate();
}

void TMainForm::UpdateResultItems() {
  ui->mnuSearchProblems->setEnabled(!controller_.SearchProblems().empty());
  UpdateExportItems();
}

std::int32_t TMainForm::ShowMessage(std::string_view text, zwil::MessageKind kind,
                                    zwil::MessageButtonSet buttons) {
  return ShowMessageDialog(Text(text), kind, buttons);
}

// ---- The result views ----------------------------------------------------------------------

void TMainForm::SetupResultGrid() {
  zwil::ResultGridModel& grid = *grid_model_;
  // The files of a set node have names of their own: the grid then shows them as the list does.
  const bool name_nodes = session_.TreeKind() == zwil::TreeNodeKind::Names;
  const zwil::GridLayout layout =
      zwil::GridLayoutFor(ui->mnuTreeView->isChecked() && name_nodes, ui->mnuDetail->isChecked(),
                          ui->mnuSetNumber->isChecked());
  // The emptied grid shows no file: no row can be marked or acted on until files are listed
  // again, and choosing a tree node lists its set anew.
  grid.BeginUpdate();
  session_.ClearShownRows();
  grid.SetColumns(layout.columns);
  grid.EndUpdate();
  ui->lsSearchResult->SetColumnWidths(layout);
  session_.ForgetShownNode();
}

void TMainForm::ShowSearchResults() {
  const bool tree_view = ui->mnuTreeView->isChecked();
  grid_model_->BeginUpdate();
  session_.ClearShownRows();
  // Each row refers to its record: the texts are made only for the rows on screen.
  if (session_.ResultCount() != 0 && !tree_view) session_.ShowAllRecords();
  grid_model_->EndUpdate();
  ClearResultTree();
  if (session_.ResultCount() == 0) return;
  if (tree_view) {
    BuildResultTree();
  } else {
    ui->lsSearchResult->scrollToTop();
  }
  repaint();
}

void TMainForm::UpdateResultCounts() {
  controller_.UpdateResultCounts();
}

void TMainForm::ShowResultTotals(std::uint32_t files, std::int32_t listed) {
  ui->lblNumberOfFiles->setText(QString::number(files));
  ui->lblNumberOfDuplicatedFiles->setText(QString::number(listed));
  UpdateExportItems();
}

TMainForm::RowFile TMainForm::GetRowFile(int row) const {
  const zwil::FileRef file = session_.RowFile(row);
  return {QByteArray::fromStdString(file.name), QByteArray::fromStdString(file.directory)};
}

void TMainForm::ToggleRowMark(int row) {
  if (session_.ToggleRowMark(row)) RepaintResultGrid();
}

void TMainForm::ClearRowMarks() {
  session_.ClearRowMarks();
  RepaintResultGrid();
}

void TMainForm::RepaintResultGrid() {
  ui->lsSearchResult->viewport()->update();
}

bool TMainForm::lsSearchResultDrawCell(QPainter& canvas, const zwil::GridCanvasCell& cell) const {
  return !form_creating_ && ui->lsSearchResult->DrawCell(canvas, cell);
}

void TMainForm::lsSearchResultClick(const QModelIndex& cell) {
  if (cell.isValid()) ToggleRowMark(cell.row());
}

void* TMainForm::WindowHandle() {
  return reinterpret_cast<void*>(winId());
}

void TMainForm::lsSearchResultDblClick(const QModelIndex& cell) {
  if (!cell.isValid()) return;
  const RowFile file = GetRowFile(cell.row());
  if (file.name.isEmpty()) return;
  ZwilShellExecute(WindowHandle(), file.name.constData(), file.directory.constData(),
                   ZWIL_VERB_OPEN);
}

void TMainForm::lsSearchResultMouseWheelDown() {
  ui->lsSearchResult->ScrollDownOneRow();
}

void TMainForm::lsSearchResultMouseWheelUp() {
  ui->lsSearchResult->ScrollUpOneRow();
}

// ---- The tree view -------------------------------------------------------------------------

void TMainForm::UpdateTreeVisibility() {
  ui->spTreePanel->setVisible(ui->mnuTreeView->isChecked());
  // The splitter hides or shows its handle with the panel, also while the window is hidden.
  ui->spSearchResult->refresh();
  repaint();
}

void TMainForm::ClearResultTree() {
  tree_model_->Clear();
}

void TMainForm::BuildResultTree() {
  tree_model_->Build();
}

void TMainForm::ShowTreeSelection() {
  const int index = ui->SearchResultTree->SelectedRow();
  if (index < 0) return;
  if (!session_.ChooseNode(index, tree_model_->NodeName(index))) return;
  ShowDuplicateSet(SelectedSetKey());
}

void TMainForm::ShowDuplicateSet(const QByteArray& key) {
  PushWaitCursor();
  grid_model_->BeginUpdate();
  session_.ShowSet(std::string_view(key.constData(), static_cast<std::size_t>(key.size())));
  grid_model_->EndUpdate();
  RepaintResultGrid();
  if (session_.ShownRowCount() > 0) ui->lsSearchResult->scrollToTop();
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

void TMainForm::mnuSetNumberClick() {
  // Like the other display items: the grid takes its new form empty, and the next search (or
  // node chosen) fills it.
  LogMenuChoice(ui->mnuSetNumber);
  SetupResultGrid();
  ClearResultTree();
}

void TMainForm::mnuSearchProblemsClick() {
  LogMenuChoice(ui->mnuSearchProblems);
  zwil::ProblemsDialog dialog(controller_.SearchProblems(), this);
  dialog.exec();
}

void TMainForm::LogMenuChoice(const QAction* item) const {
  // The caption without its accelerator mark and without the dots of an item that opens a
  // dialog.
  QString caption = QString(item->text()).remove(QLatin1Char('&'));
  if (caption.endsWith(QLatin1String("..."))) caption.chop(3);
  WriteLog(zwil::OperationLog::kOperationLine,
           Text(APPDEF::LogMenuChosenPrefix) + caption + Text(APPDEF::LogMenuChosenSuffix));
}

void TMainForm::mnuVersionClick() {
  WriteLog(zwil::OperationLog::kOperationLine, Text(APPDEF::LogVersionMenuChosen));
  if (IGForm != nullptr) IGForm->ShowVersionInformation();
}

// ---- Saving the results --------------------------------------------------------------------

void TMainForm::UpdateExportItems() {
  const bool usable = controller_.CanExport();
  ui->mnuExportCsv->setEnabled(usable);
  ui->mnuExportJson->setEnabled(usable);
  // The popup items that link copies follow the same changes.
  UpdateLinkItems();
}

void TMainForm::mnuExportCsvClick() {
  if (controller_.ExportSearchResults(zwil::results::RowForm::Csv)) LogMenuChoice(ui->mnuExportCsv);
}

void TMainForm::mnuExportJsonClick() {
  if (controller_.ExportSearchResults(zwil::results::RowForm::Json))
    LogMenuChoice(ui->mnuExportJson);
}
