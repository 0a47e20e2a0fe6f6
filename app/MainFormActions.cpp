// TMainForm: the grid's popup menu, the marking items and the actions on the marked rows.
#include <QMenu>

#include "APPDEF.h"
#include "MainForm.h"
#include "engine_text.h"
#include "listed_sets_text.h"
#include "platform/file_times.h"
#include "program_text.h"
#include "result_grid_view.h"
#include "ui_MainForm.h"

using zwil::Text;

// ---- Marking -------------------------------------------------------------------------------

void TMainForm::ShowGridPopup(const QPoint& global_position) {
  // The file actions with the trash after the delete, then the marking items, for as long as
  // the menu is open.
  QMenu* popup = ui->bsSkinPopupMenu1;
  if (popup->isVisible()) {
    popup->popup(global_position);
    return;
  }
  const QList<QAction*> marking = {ui->mnuMarkKeepNewest, ui->mnuMarkKeepOldest,
                                   ui->mnuMarkKeepFirst,  ui->mnuMarkKeepShortestPath,
                                   ui->mnuUnmarkAll,      ui->mnuInvertMarks};
  popup->insertAction(ui->mnuCopy, ui->mnuTrash);
  QAction* separator = popup->addSeparator();
  popup->addActions(marking);
  connect(
      popup, &QMenu::aboutToHide, this,
      [this, popup, separator, marking] {
        popup->removeAction(ui->mnuTrash);
        for (QAction* item : marking) popup->removeAction(item);
        delete separator;
      },
      Qt::SingleShotConnection);
  popup->popup(global_position);
}

void TMainForm::MarkAllButOne(zwil::KeepRule rule) {
  PushWaitCursor();
  const zwil::MarkingOutcome outcome = session_.MarkAllButOne(rule, [](const zwil::FileRef& file) {
    return zwil::platform::ReadModificationTime(file.name, file.directory);
  });
  PopCursor();
  RepaintResultGrid();
  if (!outcome.undecided.empty()) {
    ShowMessageDialog(zwil::ListedSetsText(APPDEF::UnreadTimeSetsHead, outcome.undecided),
                      zwil::MessageKind::Warning, zwil::kButtonsOk);
  }
}

void TMainForm::InvertRowMarks() {
  session_.InvertRowMarks();
  RepaintResultGrid();
}

void TMainForm::mnuMarkKeepNewestClick() {
  LogMenuChoice(ui->mnuMarkKeepNewest);
  MarkAllButOne(zwil::KeepRule::Newest);
}

void TMainForm::mnuMarkKeepOldestClick() {
  LogMenuChoice(ui->mnuMarkKeepOldest);
  MarkAllButOne(zwil::KeepRule::Oldest);
}

void TMainForm::mnuMarkKeepFirstClick() {
  LogMenuChoice(ui->mnuMarkKeepFirst);
  MarkAllButOne(zwil::KeepRule::FirstListed);
}

void TMainForm::mnuMarkKeepShortestPathClick() {
  LogMenuChoice(ui->mnuMarkKeepShortestPath);
  MarkAllButOne(zwil::KeepRule::ShortestPath);
}

void TMainForm::mnuUnmarkAllClick() {
  LogMenuChoice(ui->mnuUnmarkAll);
  ClearRowMarks();
}

void TMainForm::mnuInvertMarksClick() {
  LogMenuChoice(ui->mnuInvertMarks);
  InvertRowMarks();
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

void TMainForm::mnuTrashClick() {
  RunFileAction(zwil::faTrash);
}

std::int32_t TMainForm::AskFileAction(zwil::FileAction action, const zwil::FileRef& file) {
  return ConfirmFileAction(
      Text(APPDEF::DeleteQuestionPrefix),
      Text(action == zwil::faTrash ? APPDEF::TrashQuestionSuffix : APPDEF::DeleteQuestionSuffix),
      QString::fromLocal8Bit(file.name.data(), static_cast<qsizetype>(file.name.size())),
      QString::fromLocal8Bit(file.directory.data(), static_cast<qsizetype>(file.directory.size())));
}

zwil::LastCopyAnswer TMainForm::AskAboutLastCopies(const std::vector<zwil::LastCopySet>& sets) {
  const QString text = zwil::ListedSetsText(APPDEF::LastCopyQuestionHead, sets) +
                       QLatin1Char('\n') + Text(APPDEF::LastCopyQuestionTail);
  // Enter gives the answer that changes nothing: for a move no question per file follows, and
  // a hurried Enter must not take the last files of these sets away.
  const std::int32_t answer = ShowMessageDialog(text, zwil::MessageKind::Confirmation,
                                                zwil::kButtonsYesNoCancel, zwil::MessageButton::No);
  if (answer == zwil::kAnswerYes) return zwil::LastCopyAnswer::GoOn;
  if (answer == zwil::kAnswerNo) return zwil::LastCopyAnswer::SkipSets;
  return zwil::LastCopyAnswer::Cancel;
}

void TMainForm::RunFileAction(zwil::FileAction action) {
  std::string target;
  if (action == zwil::faCopy || action == zwil::faMove) {
    bsSkinSelectDirectoryDialog2.Title =
        Text(action == zwil::faCopy ? APPDEF::CopyTargetDirectoryTitle
                                    : APPDEF::MoveTargetDirectoryTitle);
    const auto chosen = bsSkinSelectDirectoryDialog2.Execute(this);
    if (!chosen) return;
    bsSkinSelectDirectoryDialog2.InitialDir = *chosen;  // the next copy or move starts there
    target = zwil::ToEngineText(*chosen).toStdString();
  }
  file_operations_.SetOwner(WindowHandle());
  zwil::FileActionHooks hooks;
  hooks.operations = &file_operations_;
  hooks.confirm = [this](zwil::FileAction asked, const zwil::FileRef& file) {
    return AskFileAction(asked, file);
  };
  if (ui->mnuGuardLastCopy->isChecked()) {
    hooks.last_copy = [this](const std::vector<zwil::LastCopySet>& sets) {
      return AskAboutLastCopies(sets);
    };
  }
  const bool tree_view = ui->mnuTreeView->isChecked();
  zwil::FileActionOutcome outcome;
  ui->lsSearchResult->KeepPosition([&] {
    outcome = session_.RunFileAction(
        action, target, tree_view ? zwil::ResultView::Tree : zwil::ResultView::List, hooks);
  });
  if (outcome.cancelled) return;
  if (tree_view) {
    ShowDuplicateSet(SelectedSetKey());
  } else if (outcome.rows_removed > 0) {
    controller_.LowerFileCount(static_cast<std::uint32_t>(outcome.rows_removed));
  }
  UpdateResultCounts();
  RepaintResultGrid();
}
