// Putting the marked files in the trash: the delete's question with its own ending, the trash
// operation the window is given, and the list closed up over the files that went.
#include <QFile>
#include <QTest>

#include "MainForm.h"
#include "result_window.h"

using namespace zwil::testing;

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
    const QString root = files_.path() + (tree ? "/tree" : "/list");
    for (int i = 1; i <= 4; ++i) WriteTestFile(root + QString("/%1/t.txt").arg(i), "t");
    ResultWindow window;
    window.SetView(tree, false);
    window.Search(root);
    if (tree) window.PressNode("t.txt");
    QStringList rows;
    for (int row = 1; row <= 4; ++row) {
      const auto file = window.Form().GetRowFile(row);
      rows << QString::fromLocal8Bit(file.directory + "/" + file.name);
    }
    // The trash takes the file of row 2; the file of row 4 cannot go.
    QStringList trashed;
    window.Form().SetTrashOperation([&](const zwil::FileRef& file) {
      trashed << QString::fromStdString(file.directory + "/" + file.name);
      return trashed.last() != rows[3];
    });
    for (int row : {2, 3, 4}) window.ClickRow(row);
    const auto first = window.Form().GetRowFile(2);
    window.messages.answers = {6, 7, 10};  // yes, no, yes to all
    window.Form().mnuTrashClick();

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
};

QTEST_MAIN(TrashActionTest)
#include "trash_action_test.moc"
