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

namespace {

// The length is passed along with the bytes, so the conversion does not depend on a terminating
// zero. Names and directories that go into a question pass through here, because their bytes are
// in the locale's encoding.
QString LocalText(const std::string& bytes) {
  return QString::fromLocal8Bit(bytes.data(), static_cast<qsizetype>(bytes.size()));
}

}  // namespace

// ---- Marking -------------------------------------------------------------------------------

void TMainForm::ShowGridPopup(const QPoint& global_position) {
  // The file actions with the trash after the delete and the links after the move, then the
  // marking items, for as long as the menu is open.
  QMenu* popup = ui->bsSkinPopupMenu1;
  // The borrowed items leave the menu only when it hides. Filling it again while it is open would
  // add a second separator and a second clean-up handler, so an open menu is just shown at the new
  // position.
  if (popup->isVisible()) {
    popup->popup(global_position);
    return;
  }
  // The lists are copied into the handler below, which runs after this method has returned.
  const QList<QAction*> links = {ui->mnuLinkCopies, ui->mnuShareBlocks};
  const QList<QAction*> marking = {
      ui->mnuMarkKeepNewest,       ui->mnuMarkKeepOldest, ui->mnuMarkKeepFirst,
      ui->mnuMarkKeepShortestPath, ui->mnuMarkKeepFolder, ui->mnuUnmarkAll,
      ui->mnuInvertMarks};
  popup->insertAction(ui->mnuCopy, ui->mnuTrash);
  popup->addActions(links);
  QAction* separator = popup->addSeparator();
  popup->addActions(marking);
  // QMenu::popup returns at once, so the clean-up has to wait for the menu to hide. The connection
  // serves one closing only: a handler left over from an earlier opening would delete its
  // separator a second time. removeAction merely detaches the form's actions, so they can be
  // inserted again next time, while the separator was made for this opening and is deleted.
  connect(
      popup, &QMenu::aboutToHide, this,
      [this, popup, separator, links, marking] {
        popup->removeAction(ui->mnuTrash);
        for (QAction* item : links + marking) popup->removeAction(item);
        delete separator;
      },
      Qt::SingleShotConnection);
  popup->popup(global_position);
}

// The session chooses the file that stays unmarked in a set and gets the means to read a
// modification time from here. Sets it could not decide come back in the outcome and are named to
// the user after the repaint.
void TMainForm::MarkAllButOne(zwil::KeepRule rule) {
  if (!controller_.MayMarkSets()) return;
  PushWaitCursor();
  const zwil::MarkingOutcome outcome = session_.MarkAllButOne(rule, [](const zwil::FileRef& file) {
    return zwil::platform::ReadModificationTime(file.name, file.directory);
  });
  // The cursor is restored before the message, so the dialog does not open under the wait cursor.
  // A return added between the push and this pop would leave a saved cursor on the stack.
  PopCursor();
  RepaintResultGrid();
  if (!outcome.undecided.empty()) {
    ShowMessageDialog(zwil::ListedSetsText(APPDEF::UnreadTimeSetsHead, outcome.undecided),
                      zwil::MessageKind::Warning, zwil::kButtonsOk);
  }
}

void TMainForm::InvertRowMarks() {
  if (!controller_.MayMarkSets()) return;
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

void TMainForm::mnuMarkKeepFolderClick() {
  LogMenuChoice(ui->mnuMarkKeepFolder);
  // This rule bypasses MarkAllButOne: the controller does the whole marking, and the grid is
  // repainted only when it reports true.
  if (controller_.MarkKeepingFolder()) RepaintResultGrid();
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

// Every action other than the trash gets the delete wording. The answer code of ConfirmFileAction
// goes back to the session unchanged.
std::int32_t TMainForm::AskFileAction(zwil::FileAction action, const zwil::FileRef& file) {
  return ConfirmFileAction(
      Text(APPDEF::DeleteQuestionPrefix),
      Text(action == zwil::faTrash ? APPDEF::TrashQuestionSuffix : APPDEF::DeleteQuestionSuffix),
      LocalText(file.name), LocalText(file.directory));
}

// Serves both the file actions and the link actions; the caller's head says what will happen to
// the sets, and the list and the line of choices are shared.
zwil::LastCopyAnswer TMainForm::AskAboutLastCopies(const char* head,
                                                   const std::vector<zwil::LastCopySet>& sets) {
  const QString text = zwil::ListedSetsText(head, sets) +
                       QLatin1Char('\n') + Text(APPDEF::LastCopyQuestionTail);
  // Enter gives the answer that changes nothing: for a move no question per file follows, and
  // a hurried Enter must not take the last files of these sets away.
  const std::int32_t answer = ShowMessageDialog(text, zwil::MessageKind::Confirmation,
                                                zwil::kButtonsYesNoCancel, zwil::MessageButton::No);
  if (answer == zwil::kAnswerYes) return zwil::LastCopyAnswer::GoOn;
  if (answer == zwil::kAnswerNo) return zwil::LastCopyAnswer::SkipSets;
  // Any answer other than yes or no counts as cancel, so an unexpected code cannot let the action
  // go on.
  return zwil::LastCopyAnswer::Cancel;
}

// Gathers what the session needs, lets it run the action, then brings the views into line with the
// outcome. The questions are hooks, so the session decides when to ask them and this method only
// words them.
void TMainForm::RunFileAction(zwil::FileAction action) {
  // Stays empty for every action except copy and move.
  std::string target;
  if (action == zwil::faCopy || action == zwil::faMove) {
    bsSkinSelectDirectoryDialog2.Title =
        Text(action == zwil::faCopy ? APPDEF::CopyTargetDirectoryTitle
                                    : APPDEF::MoveTargetDirectoryTitle);
    const auto chosen = bsSkinSelectDirectoryDialog2.Execute(this);
    // Dismissing the chooser ends the action before the session is called.
    if (!chosen) return;
    bsSkinSelectDirectoryDialog2.InitialDir = *chosen;  // the next copy or move starts there
    target = zwil::ToEngineText(*chosen).toStdString();
  }
  // Set before the run, because the shell verbs pass this handle on to the engine.
  file_operations_.SetOwner(WindowHandle());
  zwil::FileActionHooks hooks;
  hooks.operations = &file_operations_;
  hooks.confirm = [this](zwil::FileAction asked, const zwil::FileRef& file) {
    return AskFileAction(asked, file);
  };
  // With the guard item unchecked the hook stays empty, and no question about last copies is
  // supplied.
  if (ui->mnuGuardLastCopy->isChecked()) {
    hooks.last_copy = [this](const std::vector<zwil::LastCopySet>& sets) {
      return AskAboutLastCopies(APPDEF::LastCopyQuestionHead, sets);
    };
  }
  const bool tree_view = ui->mnuTreeView->isChecked();
  zwil::FileActionOutcome outcome;
  // The lambda holds locals by reference and the outcome is read right after this call, so
  // KeepPosition has to run it before returning, not store it for later.
  ui->lsSearchResult->KeepPosition([&] {
    outcome = session_.RunFileAction(
        action, target, tree_view ? zwil::ResultView::Tree : zwil::ResultView::List, hooks);
  });
  if (outcome.cancelled) return;
  // The tree view shows the selected set afresh. The list view lowers the controller's file count
  // by the rows that went: three rows removed lower it by 3.
  if (tree_view) {
    ShowDuplicateSet(SelectedSetKey());
  } else if (outcome.rows_removed > 0) {
    controller_.LowerFileCount(static_cast<std::uint32_t>(outcome.rows_removed));
  }
  UpdateResultCounts();
  RepaintResultGrid();
}

// ---- Replacing copies by links -------------------------------------------------------------

void TMainForm::UpdateLinkItems() {
  // Both link items depend on the same condition, so they are enabled and disabled together.
  const bool usable = controller_.CanLinkCopies();
  ui->mnuLinkCopies->setEnabled(usable);
  ui->mnuShareBlocks->setEnabled(usable);
}

void TMainForm::mnuLinkCopiesClick() {
  RunLinkAction(zwil::LinkKind::HardLink);
}

void TMainForm::mnuShareBlocksClick() {
  RunLinkAction(zwil::LinkKind::SharedBlocks);
}

void TMainForm::RunLinkAction(zwil::LinkKind kind) {
  // Asked again here because the items' enabled state only reflects the last run of
  // UpdateLinkItems.
  if (!controller_.CanLinkCopies()) return;
  zwil::LinkActionHooks hooks;
  hooks.linker = &file_operations_;
  const QString suffix = Text(kind == zwil::LinkKind::HardLink ? APPDEF::LinkQuestionSuffix
                                                               : APPDEF::ShareQuestionSuffix);
  // The suffix is captured by value and still holds its %1; arg returns a new text for each
  // question, so the pattern can be used for the next file. With directory "/a" and name "b.txt"
  // the kept path put there is "/a/b.txt".
  hooks.confirm = [this, suffix](const zwil::FileRef& copy, const zwil::FileRef& kept) {
    const QString kept_path = LocalText(kept.directory) + QLatin1Char('/') + LocalText(kept.name);
    return ConfirmFileAction(Text(APPDEF::DeleteQuestionPrefix), suffix.arg(kept_path),
                             LocalText(copy.name), LocalText(copy.directory));
  };
  if (ui->mnuGuardLastCopy->isChecked()) {
    // Here a set with all files marked is the case to ask about, so the same question is asked
    // under a different head.
    hooks.all_marked = [this](const std::vector<zwil::ListedSet>& sets) {
      return AskAboutLastCopies(APPDEF::AllMarkedSetsHead, sets);
    };
  }
  zwil::LinkActionOutcome outcome;
  ui->lsSearchResult->KeepPosition([&] { outcome = session_.RunLinkAction(kind, hooks); });
  RepaintResultGrid();
  // Shown after the repaint, so the grid behind the message already reflects the run.
  if (!outcome.failures.empty()) {
    ShowMessageDialog(Text(zwil::LinkFailuresText(kind, outcome.failures)),
                      zwil::MessageKind::Warning, zwil::kButtonsOk);
  }
}
