// Putting the marked files in the trash: the delete's question with its own ending, the trash
// operation the window is given, and the list closed up over the files that went.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

#include "MainForm.h"
#include "result_window.h"

using namespace zwil::testing;

// One object serves all the slots. Its dirs_ points the user directories away from the real ones
// before the first window is made, and its files_ holds the trees of both tests. The first test
// gives the window a trash operation that only notes the paths it gets; the second leaves the
// window's own operation in place and looks into the trash directory afterwards.
class TrashActionTest : public QObject {
  Q_OBJECT

 private:
  PrivateUserDirectories dirs_;
  QTemporaryDir files_;

 private slots:
  void asksLikeTheDeleteAndKeepsTheFilesThatStay_data() {
    QTest::addColumn<bool>("tree");
    QTest::newRow("list") << false;
    QTest::newRow("tree") << true;
  }

  void asksLikeTheDeleteAndKeepsTheFilesThatStay() {
    QFETCH(bool, tree);
    ClearLogCalls();
    // files_ lasts for the whole run, so each data row gets a subdirectory of its own and searches
    // only the four files it wrote.
    const QString root = files_.path() + (tree ? "/tree" : "/list");
    for (int i = 1; i <= 4; ++i) WriteTestFile(root + QString("/%1/t.txt").arg(i), "t");
    ResultWindow window;
    window.SetView(tree, false);
    window.Search(root);
    if (tree) window.PressNode("t.txt");
    // The paths are noted before anything goes, because the remaining files move up and the row
    // numbers then mean other files.
    QStringList rows;
    for (int row = 0; row < 4; ++row) {
      const auto file = window.Form().GetRowFile(row);
      rows << QString::fromLocal8Bit(file.directory + "/" + file.name);
    }
    // The trash takes the file of row 1; the file of row 3 cannot go.
    QStringList trashed;
    window.Form().SetTrashOperation([&](const zwil::FileRef& file) {
      trashed << QString::fromStdString(file.directory + "/" + file.name);
      return trashed.last() != rows[3];
    });
    for (int row : {1, 2, 3}) window.ClickRow(row);
    const auto first = window.Form().GetRowFile(1);
    // Row 0 stays unmarked. Row 1 gets Yes and goes; row 2 gets No and never reaches the
    // operation; row 3 gets Yes to All and is tried, but the operation returns false. So there are
    // two calls, and 4 - 1 = 3 files stay listed.
    window.messages.answers = {zwil::kAnswerYes, zwil::kAnswerNo, zwil::kAnswerYesToAll};
    window.Form().mnuTrashClick();

    // One question for each marked file and nothing after them: the file that could not go brings
    // up no further message.
    QCOMPARE(window.messages.shown.size(), 3u);
    QCOMPARE(window.messages.shown[0].text, QString::fromUtf8("ファイル：") +
                                                QString::fromLocal8Bit(first.directory) + "/t.txt" +
                                                QString::fromUtf8(" をごみ箱へ移動しますか？"));
    QCOMPARE(trashed, QStringList({rows[1], rows[3]}));
    QCOMPARE(window.Form().ResultCount(), 3);
    QCOMPARE(window.Form().ShownRowCount(), 3);
    QVERIFY(window.MarkedRows().isEmpty());
    // The real files are the trash operation's business: none was touched here.
    for (int i = 1; i <= 4; ++i) QVERIFY(QFile::exists(root + QString("/%1/t.txt").arg(i)));
  }

  // The window's own trash operation: the desktop's trash in the user's data directory.
  void theMarkedFilesGoToTheDesktopsTrash() {
    const QString root = files_.path() + "/desktop";
    for (const char* directory : {"a", "b", "c"})
      WriteTestFile(root + "/" + directory + "/d.txt", QByteArray("contents of ") + directory);
    ResultWindow window;
    window.SetView(false, false);
    window.Search(root);
    QCOMPARE(window.Form().ShownRowCount(), 3);
    QStringList paths;
    for (int row = 0; row < 3; ++row) {
      const auto file = window.Form().GetRowFile(row);
      paths << QString::fromLocal8Bit(file.directory + "/" + file.name);
    }
    // Both marked files are called d.txt, and one directory cannot hold that name twice, so the
    // trash must rename one. The test therefore compares contents, read here while the files still
    // exist, and sorts both lists because neither order is fixed.
    QByteArrayList contents = {ReadTestFile(paths[0]), ReadTestFile(paths[1])};
    std::sort(contents.begin(), contents.end());
    for (int row : {0, 1}) window.ClickRow(row);
    window.messages.answers = {zwil::kAnswerYes, zwil::kAnswerYes};
    window.Choose("mnuTrash");

    QCOMPARE(window.messages.shown.size(), 2u);
    QVERIFY(!QFile::exists(paths[0]));
    QVERIFY(!QFile::exists(paths[1]));
    QVERIFY(QFile::exists(paths[2]));
    // This is $XDG_DATA_HOME/Trash as dirs_ set it. Both temporary directories are made under the
    // same temporary path, which matters because a file on another file system could go to a
    // different trash.
    QDir trashed(dirs_.DataDirectory() + "/Trash/files");
    QByteArrayList in_trash;
    for (const QString& name : trashed.entryList(QDir::Files))
      in_trash << ReadTestFile(trashed.filePath(name));
    std::sort(in_trash.begin(), in_trash.end());
    QCOMPARE(in_trash, contents);
    QCOMPARE(window.Form().ResultCount(), 1);
    QCOMPARE(window.Form().ShownRowCount(), 1);
    const auto stays = window.Form().GetRowFile(0);
    QCOMPARE(QString::fromLocal8Bit(stays.directory + "/" + stays.name), paths[2]);
  }
};

QTEST_MAIN(TrashActionTest)
#include "trash_action_test.moc"
