/*
 * Drives a started main window with synthetic clicks and menu triggers, and reads its grid, tree
 * and row marks back as plain strings and numbers. SetView and Search run the pending events
 * before they return, so a reader called next sees the state after the change. FakeDesktopHelpers
 * works apart from the window: it alters PATH for the whole process and learns of calls from the
 * files its scripts leave.
 */
#include "result_window.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QTest>
#include <QTreeView>

#include "result_grid_model.h"

namespace zwil::testing {

FakeDesktopHelpers::FakeDesktopHelpers() : old_path_(qgetenv("PATH")) {
  // A helper records its call in a file of its own, written whole before it is renamed into
  // place, since the engine starts it without waiting for it.
  const QByteArray script =
      "#!/bin/sh\n"
      "record=\"$(dirname \"$0\")/calls/$$\"\n"
      "echo \"$(basename \"$0\") $*\" > \"$record.tmp\"\n"
      "mv \"$record.tmp\" \"$record\"\n";
  // The script does not create this directory, so it must exist before a helper runs.
  QDir(directory_.path()).mkpath(QStringLiteral("calls"));
  for (const char* name : {"xdg-open", "lp"}) {
    const QString path = directory_.path() + QLatin1Char('/') + QLatin1String(name);
    WriteTestFile(path, script);
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  // The old entries stay behind the new one because the script itself needs dirname, basename and
  // mv.
  qputenv("PATH", directory_.path().toLocal8Bit() + ':' + old_path_);
}

FakeDesktopHelpers::~FakeDesktopHelpers() {
  qputenv("PATH", old_path_);
}

// A helper that has not finished its record is not listed, so a caller may have to wait for the
// line it expects. The lines are sorted by text and do not tell the order of the calls.
QStringList FakeDesktopHelpers::Calls() const {
  QStringList calls;
  const QDir records(directory_.path() + QStringLiteral("/calls"));
  for (const QString& name : records.entryList(QDir::Files)) {
    if (name.endsWith(QLatin1String(".tmp"))) continue;
    calls << QString::fromLocal8Bit(ReadTestFile(records.filePath(name))).trimmed();
  }
  calls.sort();
  return calls;
}

ResultWindow::ResultWindow() : form_(std::make_unique<TMainForm>()) {
  // The form receives the addresses of members declared before form_, which therefore outlive it.
  // They are set before StartInstance so that the scripts are in place when the window starts.
  form_->SetDirectoryChooser(&chooser);
  form_->SetMessagePresenter(&messages);
  form_->SetFileNameChooser(&file_chooser);
  form_->StartInstance();
  if (!QTest::qWaitForWindowExposed(form_.get())) qWarning("the window was not shown");
}

ResultWindow::~ResultWindow() = default;

QTableView* ResultWindow::Grid() const {
  return Find<QTableView>("lsSearchResult");
}

QTreeView* ResultWindow::Tree() const {
  return Find<QTreeView>("SearchResultTree");
}

void ResultWindow::SetView(bool tree_view, bool detailed) {
  // trigger() toggles the check mark, so it is called only when the mark differs from the wanted
  // state.
  if (Find<QAction>("mnuTreeView")->isChecked() != tree_view)
    Find<QAction>("mnuTreeView")->trigger();
  if (Find<QAction>("mnuDetail")->isChecked() != detailed) Find<QAction>("mnuDetail")->trigger();
  QCoreApplication::processEvents();
}

void ResultWindow::Search(const QString& root, const char* criterion) {
  Find<QPushButton>("btnClearDirectory")->click();
  chooser.answers = {root};
  Find<QPushButton>("btnAddDirecroty")->click();
  Find<QRadioButton>(criterion)->setChecked(true);
  Find<QPushButton>("btnExecute")->click();
  QCoreApplication::processEvents();
}

QStringList ResultWindow::Rows(const QString& root) const {
  const ResultGridModel& grid = form_->ResultGrid();
  QStringList rows;
  for (int row = 0; row < grid.rowCount(); ++row) {
    QStringList cells;
    for (int col = 0; col < grid.columnCount(); ++col) {
      QString cell = grid.Cell(col, row);
      // With root "/tmp/t" the cell "/tmp/t/1" becomes "/1". A grid without results still has one
      // row of empty cells, which gives "" for one column and " | " for two.
      if (!root.isEmpty() && cell.startsWith(root)) cell = cell.mid(root.size());
      cells << cell;
    }
    rows << cells.join(QLatin1String(" | "));
  }
  return rows;
}

QStringList ResultWindow::Titles() const {
  const ResultGridModel& grid = form_->ResultGrid();
  QStringList titles;
  for (int col = 0; col < grid.columnCount(); ++col) titles << grid.Title(col);
  return titles;
}

QStringList ResultWindow::Nodes() const {
  QStringList nodes;
  const QAbstractItemModel* model = Tree()->model();
  for (int i = 0; i < model->rowCount(); ++i) nodes << model->index(i, 0).data().toString();
  return nodes;
}

QList<int> ResultWindow::MarkedRows() const {
  QList<int> rows;
  const auto& marks = form_->RowMarks();
  for (std::size_t i = 0; i < marks.size(); ++i) {
    if (marks[i] != 0) rows << static_cast<int>(i);
  }
  return rows;
}

void ResultWindow::ClickRow(int row) {
  QTableView* grid = Grid();
  const QModelIndex cell = grid->model()->index(row, 0);
  // visualRect() is in viewport coordinates, so a row outside the visible part must be scrolled in
  // first or the click would miss it.
  grid->scrollTo(cell);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
}

void ResultWindow::DoubleClickRow(int row) {
  QTableView* grid = Grid();
  const QModelIndex cell = grid->model()->index(row, 0);
  grid->scrollTo(cell);
  // What the window system sends: a press and a release, then the second press as a double
  // click, and its release.
  const QPoint centre = grid->visualRect(cell).center();
  QTest::mousePress(grid->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, centre);
}

void ResultWindow::PressNode(const QString& text) {
  QTreeView* tree = Tree();
  const QAbstractItemModel* model = tree->model();
  const auto found = model->match(model->index(0, 0), Qt::DisplayRole, text, 1, Qt::MatchExactly);
  // An empty tree ends here too, as match() finds nothing from an invalid start index. qFatal
  // stops the program before first() is called on an empty list.
  if (found.isEmpty()) qFatal("no node %s", qPrintable(text));
  tree->scrollTo(found.first());
  const QPoint centre = tree->visualRect(found.first()).center();
  QTest::mousePress(tree->viewport(), Qt::LeftButton, {}, centre);
  QTest::mouseRelease(tree->viewport(), Qt::LeftButton, {}, centre);
}

void ResultWindow::Choose(const char* menu_item) {
  Find<QAction>(menu_item)->trigger();
}

}  // namespace zwil::testing
