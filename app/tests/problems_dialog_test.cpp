// The problems dialog after a real search over a tree with a directory the search cannot open,
// on its own and as the window shows it.
#include <dirent.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "engine_results.h"
#include "problems_dialog.h"
#include "search_run.h"
#include "search_window_test.h"
#include "window_test_support.h"
#include "without_file_access_override.h"
#include "zwilscan.h"

namespace zwil::testing {

// The first test drives the search engine directly and builds the dialog itself; the second goes
// through the window's button and menu item. Both lock a directory by removing its permissions and
// give them back before the tree is cleaned up.
class ProblemsDialogTest : public SearchWindowTest {
  Q_OBJECT

 private slots:
  void listsADirectoryTheSearchCouldNotOpen();
  void theWindowCountsThemAndListsThem();
};

namespace {

// Runs a search by name over `root` and waits for its thread to end.
bool RunSearch(const QByteArray& root) {
  // False means that the search did not start or was still running after 60 seconds, so a hanging
  // search fails the test instead of blocking it.
  if (!results::StartSearch({.Directories = {root.toStdString()}})) return false;
  QDeadlineTimer deadline(60'000);
  while (results::SearchIsRunning() && !deadline.hasExpired()) QThread::msleep(5);
  return !results::SearchIsRunning();
}

// Tries a real open instead of reading the permission bits, since a privileged user may open a
// directory whose bits forbid it.
bool CanOpenDirectory(const QByteArray& path) {
  DIR* dir = ::opendir(path.constData());
  if (dir != nullptr) ::closedir(dir);
  return dir != nullptr;
}

}  // namespace

void ProblemsDialogTest::listsADirectoryTheSearchCouldNotOpen() {
  QTemporaryDir tree;
  WriteTestFile(tree.path() + "/open/same.txt", "a");
  WriteTestFile(tree.path() + "/locked/same.txt", "b");
  const QByteArray locked = QFile::encodeName(tree.path() + "/locked");
  QVERIFY(QFile::setPermissions(tree.path() + "/locked", QFileDevice::Permissions()));

  ZwilCreateObj();
  // Both flags carry the outcome out of the block below, so that the permissions are restored
  // before any check or skip can leave the function.
  bool searched = false;
  bool lockedOut = false;
  {
    // The search thread starts while this thread works without the override, and inherits
    // that: the directory is closed to it as to this thread.
    WithoutFileAccessOverride asAnyUser;
    lockedOut = !CanOpenDirectory(locked);
    if (lockedOut) searched = RunSearch(QFile::encodeName(tree.path()));
  }
  // Has to come before the checks: the temporary directory cannot be emptied while this part of it
  // is closed.
  QFile::setPermissions(tree.path() + "/locked",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (!lockedOut) {
    ZwilDestroyObj();
    QSKIP("the directory stays readable");
  }
  QVERIFY(searched);

  // The problems are read while the engine object still exists. The dialog is used after
  // ZwilDestroyObj, so what it shows must not depend on that object.
  ProblemsDialog dialog(ReadEngineSearchProblems());
  ZwilDestroyObj();
  QCOMPARE(dialog.windowTitle(), QStringLiteral("検索できなかった場所"));
  QTableWidget* table = dialog.findChild<QTableWidget*>(QStringLiteral("lsSearchProblems"));
  QVERIFY(table != nullptr);
  QCOMPARE(table->columnCount(), 2);
  QCOMPARE(table->horizontalHeaderItem(0)->text(), QStringLiteral("パス"));
  QCOMPARE(table->horizontalHeaderItem(1)->text(), QStringLiteral("内容"));
  QCOMPARE(table->rowCount(), 1);
  QCOMPARE(table->item(0, 0)->text(), QFile::decodeName(locked));
  // The reason is the system's own text for EACCES, converted from the local encoding, so the
  // expected text follows the locale of the run.
  QCOMPARE(table->item(0, 1)->text(), QStringLiteral("ディレクトリを開けません：") +
                                          QString::fromLocal8Bit(std::strerror(EACCES)));

  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  dialog.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
  QVERIFY(!dialog.isVisible());
}

void ProblemsDialogTest::theWindowCountsThemAndListsThem() {
  const QString root = files_.path() + "/window";
  for (const char* directory : {"a", "b", "locked"})
    WriteTestFile(root + "/" + directory + "/same.txt", "s");
  const QString locked = root + "/locked";
  QVERIFY(QFile::setPermissions(locked, QFileDevice::Permissions()));
  const auto unlock = [&] {
    QFile::setPermissions(locked,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  };
  // The checks and QSKIP below return from the function early, and the guard reopens the directory
  // on those ways out too. The explicit call further down makes it run twice, which does no harm.
  const auto unlockAtEnd = qScopeGuard(unlock);
  StartWindow();
  AddDirectory(root);
  auto* item = Find<QAction>("mnuSearchProblems");
  QVERIFY(item != nullptr);
  QCOMPARE(item->text(), QStringLiteral("検索できなかった場所..."));
  // Nothing has been searched yet, so there are no problems to list.
  QVERIFY(!item->isEnabled());
  {
    WithoutFileAccessOverride asAnyUser;
    if (CanOpenDirectory(QFile::encodeName(locked))) QSKIP("the directory stays readable");
    // Clicked inside the block so that the search works without the override. The checks right
    // after it rely on the search being finished when click() returns.
    Find<QPushButton>("btnExecute")->click();
  }
  // Only the files in a and b are found; the third copy lies in the closed directory, which is
  // counted as the one problem.
  QCOMPARE(form_->ResultCount(), 2);
  QCOMPARE(statuses_.last(), QStringLiteral("検索を終了しました　検索できなかった場所：1件"));
  QCOMPARE(Label("pnlStatus"), statuses_.last());
  QVERIFY(item->isEnabled());

  QStringList listed;
  // Set up before trigger(), which runs the modal dialog. If another window or none is up, the
  // list stays empty and the comparison after it fails.
  QTimer::singleShot(0, this, [&listed] {
    auto* dialog = qobject_cast<ProblemsDialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr) return;
    for (int row = 0; row < dialog->Table()->rowCount(); ++row)
      listed << dialog->Table()->item(row, 0)->text();
    dialog->findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
  });
  item->trigger();
  QCOMPARE(listed, QStringList({locked}));

  // A search without problems leaves the status line's text alone and the item unusable.
  unlock();
  Find<QPushButton>("btnExecute")->click();
  // With the directory open again its copy joins the set, making three, and the problem of the
  // previous search is no longer counted.
  QCOMPARE(form_->ResultCount(), 3);
  QCOMPARE(statuses_.last(), QStringLiteral("検索を終了しました"));
  QVERIFY(!item->isEnabled());
}

}  // namespace zwil::testing

// The class lives in a namespace, so its name is given in full here, outside of it.
QTEST_MAIN(zwil::testing::ProblemsDialogTest)
#include "problems_dialog_test.moc"
