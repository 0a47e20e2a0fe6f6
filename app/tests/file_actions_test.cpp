// The popup menu's file actions on the marked rows, with the real engine and real files in
// temporary trees: deleting with its question, copying and moving into a chosen directory, the
// shell verbs, and what the list and the tree show afterwards.
#include <QAction>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>

#include "MainForm.h"
#include "message_buttons.h"
#include "result_grid_model.h"
#include "result_window.h"

using namespace zwil::testing;

namespace {

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

}  // namespace

class FileActionsTest : public QObject {
  Q_OBJECT

 private:
  PrivateUserDirectories dirs_;
  std::unique_ptr<QTemporaryDir> files_;
  std::unique_ptr<ResultWindow> window_;

  QString Root() const { return files_->path() + "/files"; }
  QString Label(const char* name) const { return window_->Find<QLabel>(name)->text(); }

  // `name` in the directories 1 to `count` under the root, each holding its directory's number,
  // and one file met once.
  void MakeSet(const QString& name, int count) {
    for (int i = 1; i <= count; ++i) {
      WriteTestFile(Root() + QString("/%1/").arg(i) + name, QByteArray::number(i));
    }
    WriteTestFile(Root() + "/alone.txt", "alone");
  }

  // The file of each grid row, as "<directory under the root>/<name>".
  QStringList RowFiles() const {
    QStringList files;
    for (int row = 0; row < window_->Form().ShownRowCount(); ++row) {
      const auto file = window_->Form().GetRowFile(row);
      files << QString::fromLocal8Bit(file.directory.mid(Root().size()) + '/' + file.name);
    }
    return files;
  }

  // Searches the root in the given view; in the tree view lists the set of `node`.
  void SearchAndList(bool tree, const QString& node) {
    window_->SetView(tree, false);
    window_->Search(Root());
    if (tree) window_->PressNode(node);
    window_->chooser.titles.clear();
    window_->chooser.initial_directories.clear();
  }

  void Mark(const QList<int>& rows) {
    for (int row : rows) window_->ClickRow(row);
    QCOMPARE(window_->MarkedRows(), rows);
  }

  QString DeleteQuestion(const QString& file) const {
    const int slash = file.lastIndexOf('/');
    return Utf8("ファイル：") + Root() + file.left(slash) + "/" + file.mid(slash + 1) +
           Utf8(" を削除しますか？");
  }

  QStringList Questions() const {
    QStringList texts;
    for (const auto& shown : window_->messages.shown) {
      if (shown.kind != zwil::MessageKind::Confirmation ||
          shown.buttons != zwil::kButtonsYesNoCancelYesToAll) {
        texts << "unexpected box: " + shown.text;
      } else {
        texts << shown.text;
      }
    }
    return texts;
  }

 private slots:
  void init() {
    ClearLogCalls();
    files_ = std::make_unique<QTemporaryDir>();
    window_ = std::make_unique<ResultWindow>();
  }
  void cleanup() {
    window_.reset();
    files_.reset();
  }

  void deletesCloseUpTheList() {
    MakeSet("x.txt", 5);
    SearchAndList(false, {});
    QCOMPARE(Label("lblNumberOfFiles"), QStringLiteral("6"));
    const QStringList before = RowFiles();
    QCOMPARE(before.size(), 5);
    Mark({1, 3});
    window_->messages.answers = {zwil::kAnswerYes, zwil::kAnswerNo};
    window_->Choose("mnuDelete");

    QCOMPARE(Questions(), QStringList({DeleteQuestion(before[1]), DeleteQuestion(before[3])}));
    QVERIFY(!QFile::exists(Root() + before[1]));
    QVERIFY(QFile::exists(Root() + before[3]));
    QCOMPARE(RowFiles(), QStringList({before[0], before[2], before[3], before[4]}));
    QCOMPARE(window_->Form().ResultGrid().rowCount(), 4);
    QCOMPARE(window_->Form().ResultCount(), 4);
    QVERIFY(window_->MarkedRows().isEmpty());
    QCOMPARE(Label("lblNumberOfFiles"), QStringLiteral("5"));
    QCOMPARE(Label("lblNumberOfDuplicatedFiles"), QStringLiteral("4"));
    // The question and its answer went to the operation log.
    QCOMPARE(LogLines().size(), 4u);
    QCOMPARE(LogLines()[3].text, std::string("メッセージダイアログボタン：[No]クリック"));
  }

  void deletingWithYesToAllOrCancelFirst_data() {
    QTest::addColumn<bool>("tree");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QList<int>>("marked");
    QTest::addColumn<int>("deleted");  // how many of the marked files go
    QTest::newRow("list, yes to all") << false << zwil::kAnswerYesToAll << QList<int>{0, 2, 3} << 3;
    QTest::newRow("list, cancel") << false << zwil::kAnswerCancel << QList<int>{0, 2, 3} << 0;
    QTest::newRow("tree, yes to all, whole set")
        << true << zwil::kAnswerYesToAll << QList<int>{0, 1, 2, 3} << 4;
    QTest::newRow("tree, cancel") << true << zwil::kAnswerCancel << QList<int>{1, 3} << 0;
  }

  void deletingWithYesToAllOrCancelFirst() {
    QFETCH(bool, tree);
    QFETCH(int, answer);
    QFETCH(QList<int>, marked);
    QFETCH(int, deleted);
    MakeSet("y.txt", 4);
    SearchAndList(tree, "y.txt");
    const QStringList before = RowFiles();
    Mark(marked);
    // Marking every file of the set asks first whether to go on without one: yes.
    const bool whole_set = marked.size() == 4;
    if (whole_set) window_->messages.answers = {zwil::kAnswerYes};
    window_->messages.answer = answer;
    window_->Choose("mnuDelete");
    if (whole_set) {
      QVERIFY(!window_->messages.shown.empty());
      QVERIFY(window_->messages.shown.front().text.startsWith(
          Utf8("次のセットはファイルが一つも残りません：")));
      window_->messages.shown.erase(window_->messages.shown.begin());
    }

    // One question, about the first marked file.
    QCOMPARE(Questions(), QStringList({DeleteQuestion(before[marked[0]])}));
    QStringList remaining = before;
    for (int row : marked) {
      const bool gone = deleted > 0;
      QCOMPARE(QFile::exists(Root() + before[row]), !gone);
      if (gone) remaining.removeOne(before[row]);
    }
    QCOMPARE(RowFiles(), remaining);
    QVERIFY(window_->MarkedRows().isEmpty());
    QCOMPARE(window_->Form().ResultCount(), 4 - deleted);
    QCOMPARE(Label("lblNumberOfDuplicatedFiles"), QString::number(4 - deleted));
    // The list view counts the files met without the deleted ones; the tree view does not.
    QCOMPARE(Label("lblNumberOfFiles"), QString::number(tree ? 5 : 5 - deleted));
    if (tree) {
      QCOMPARE(window_->Nodes(), QStringList({"y.txt"}));
      QCOMPARE(window_->Form().ResultGrid().rowCount(),
               static_cast<int>(std::max<qsizetype>(remaining.size(), 1)));
    }
  }

  void aFailedDeleteKeepsItsRow_data() {
    QTest::addColumn<bool>("tree");
    QTest::newRow("list") << false;
    QTest::newRow("tree") << true;
  }

  void aFailedDeleteKeepsItsRow() {
    QFETCH(bool, tree);
    MakeSet("z.txt", 3);
    SearchAndList(tree, "z.txt");
    const QStringList before = RowFiles();
    Mark({0, 1});
    // The file of the first row disappears behind the program's back.
    QVERIFY(QFile::remove(Root() + before[0]));
    window_->messages.answer = zwil::kAnswerYesToAll;
    window_->Choose("mnuDelete");
    QVERIFY(!QFile::exists(Root() + before[1]));
    QCOMPARE(RowFiles(), QStringList({before[0], before[2]}));
    QVERIFY(window_->MarkedRows().isEmpty());
    QCOMPARE(window_->Form().ResultCount(), 2);
    QCOMPARE(Label("lblNumberOfFiles"), QString::number(tree ? 4 : 3));
  }

  void copyingAndMovingIntoAChosenDirectory_data() {
    QTest::addColumn<bool>("tree");
    QTest::addColumn<QString>("item");
    QTest::newRow("list, copy") << false << "mnuCopy";
    QTest::newRow("list, move") << false << "mnuMove";
    QTest::newRow("tree, copy") << true << "mnuCopy";
    QTest::newRow("tree, move") << true << "mnuMove";
  }

  void copyingAndMovingIntoAChosenDirectory() {
    QFETCH(bool, tree);
    QFETCH(QString, item);
    const bool move = item == "mnuMove";
    // A name with capital letters: the tree lists it under "report.txt".
    MakeSet("Report.TXT", 3);
    SearchAndList(tree, "report.txt");
    const QStringList before = RowFiles();
    const QString target = files_->path() + "/target";
    QVERIFY(QDir().mkpath(target));
    Mark({0, 2});

    // The two marked files share their name: the first lands in the target, the second finds
    // the name taken there and stays where it is.
    window_->chooser.answers = {target};
    window_->Choose(item.toLatin1().constData());
    QCOMPARE(window_->chooser.titles,
             QStringList({move ? Utf8("移動先ディレクトリ") : Utf8("コピー先ディレクトリ")}));
    QCOMPARE(window_->chooser.initial_directories, QStringList({dirs_.Path()}));
    QCOMPARE(QDir(target).entryList(QDir::Files), QStringList({"Report.TXT"}));
    QCOMPARE(ReadTestFile(target + "/Report.TXT"), before[0].section('/', 1, 1).toLatin1());
    QCOMPARE(QFile::exists(Root() + before[0]), !move);
    QVERIFY(QFile::exists(Root() + before[2]));
    QVERIFY(window_->messages.shown.empty());

    if (move) {
      QCOMPARE(RowFiles(), QStringList({before[1], before[2]}));
      QCOMPARE(window_->Form().ResultCount(), 2);
      QCOMPARE(Label("lblNumberOfFiles"), QString::number(tree ? 4 : 3));
    } else {
      QCOMPARE(RowFiles(), before);
      QCOMPARE(window_->Form().ResultCount(), 3);
    }
    // The list keeps the marks of a copy; the tree lists its set afresh.
    QCOMPARE(window_->MarkedRows(), !move && !tree ? QList<int>({0, 2}) : QList<int>());

    // The next copy or move starts where this one went; cancelling it does nothing.
    window_->ClickRow(1);
    const QList<int> marks = window_->MarkedRows();
    const QStringList rows = RowFiles();
    window_->chooser.answers = {QString()};
    window_->Choose(item.toLatin1().constData());
    QCOMPARE(window_->chooser.initial_directories, QStringList({dirs_.Path(), target}));
    QCOMPARE(window_->MarkedRows(), marks);
    QCOMPARE(RowFiles(), rows);
  }

  void actionsWithoutMarkedRowsChangeNothing() {
    FakeDesktopHelpers helpers;
    MakeSet("w.txt", 2);
    SearchAndList(false, {});
    const QString target = files_->path() + "/target";
    QVERIFY(QDir().mkpath(target));
    window_->chooser.answers = {target, target};
    for (const char* item : {"mnuEdit", "mnuOpen", "mnuPrint", "mnuDelete", "mnuCopy", "mnuMove"}) {
      window_->Choose(item);
    }
    QCOMPARE(window_->chooser.titles.size(), 2);
    QVERIFY(window_->messages.shown.empty());
    QCOMPARE(RowFiles().size(), 2);
    QVERIFY(QDir(target).isEmpty());
    QTest::qWait(200);
    QCOMPARE(helpers.Calls(), QStringList());
  }

  void shellVerbsHandEachMarkedFileToTheDesktop_data() {
    QTest::addColumn<bool>("tree");
    QTest::newRow("list") << false;
    QTest::newRow("tree") << true;
  }

  void shellVerbsHandEachMarkedFileToTheDesktop() {
    QFETCH(bool, tree);
    FakeDesktopHelpers helpers;
    MakeSet("Photo.JPG", 3);
    SearchAndList(tree, "photo.jpg");
    const QStringList files = RowFiles();
    Mark({0, 2});
    QStringList expected;
    for (const auto& [item, helper] :
         {std::pair{"mnuOpen", "xdg-open "}, std::pair{"mnuPrint", "lp "},
          std::pair{"mnuEdit", "xdg-open "}}) {
      window_->Choose(item);
      for (int row : {0, 2}) expected << helper + Root() + files[row];
      // The list keeps the marks; the tree lists the set afresh, without them.
      QCOMPARE(window_->MarkedRows(), tree ? QList<int>() : QList<int>({0, 2}));
      if (tree) Mark({0, 2});
    }
    expected.sort();
    QTRY_COMPARE(helpers.Calls(), expected);
  }
};

QTEST_MAIN(FileActionsTest)
#include "file_actions_test.moc"
