// The problems dialog after a real search over a tree with a directory the search cannot open.
#include <dirent.h>

#include <QDir>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QtTest>
#include <cstring>

#include "problems_dialog.h"
#include "window_test_support.h"
#include "without_file_access_override.h"
#include "zwilscan.h"

namespace zwil::testing {

class ProblemsDialogTest : public QObject {
  Q_OBJECT

 private slots:
  void listsADirectoryTheSearchCouldNotOpen();
};

namespace {

// Runs a search by name over `root` and waits for its thread to end.
bool RunSearch(const QByteArray& root) {
  if (ZwilStartFileSearching() != 0 || ZwilAddSearchDirectory(root.constData()) != 0) return false;
  if (ZwilExecFileSearch(ZWIL_KIND_AFTER_WALK, ZWIL_MATCH_NAME, 0, nullptr) != 0) return false;
  QDeadlineTimer deadline(60'000);
  while (ZwilIsActive() != 0 && !deadline.hasExpired()) QThread::msleep(5);
  return ZwilIsActive() == 0;
}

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
  bool searched = false;
  bool lockedOut = false;
  {
    // The search thread starts while this thread works without the override, and inherits
    // that: the directory is closed to it as to this thread.
    WithoutFileAccessOverride asAnyUser;
    lockedOut = !CanOpenDirectory(locked);
    if (lockedOut) searched = RunSearch(QFile::encodeName(tree.path()));
  }
  QFile::setPermissions(tree.path() + "/locked",
                        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  if (!lockedOut) {
    ZwilDestroyObj();
    QSKIP("the directory stays readable");
  }
  QVERIFY(searched);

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
  QCOMPARE(table->item(0, 1)->text(), QStringLiteral("ディレクトリを開けません：") +
                                          QString::fromLocal8Bit(std::strerror(EACCES)));

  dialog.show();
  QVERIFY(QTest::qWaitForWindowExposed(&dialog));
  dialog.findChild<QPushButton*>(QStringLiteral("btnClose"))->click();
  QVERIFY(!dialog.isVisible());
}

}  // namespace zwil::testing

QTEST_MAIN(zwil::testing::ProblemsDialogTest)
#include "problems_dialog_test.moc"
