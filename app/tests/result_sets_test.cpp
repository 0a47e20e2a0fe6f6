// The sets in the window: told apart in the grid and in the tree's list, the question before an
// action takes the last files of a set away, and the marking items.
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QMap>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include "MainForm.h"
#include "message_buttons.h"
#include "message_dialog.h"
#include "result_grid_model.h"
#include "result_grid_view.h"
#include "result_window.h"

using namespace zwil::testing;

namespace {

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

}  // namespace

class ResultSetsTest : public QObject {
  Q_OBJECT

 private:
  PrivateUserDirectories dirs_;
  std::unique_ptr<QTemporaryDir> files_;
  std::unique_ptr<ResultWindow> window_;

  QString Root() const { return files_->path() + "/files"; }

  // The background of a cell, away from its text.
  QColor PixelOfCell(int column, int row) const {
    QTableView* grid = window_->Grid();
    const QImage image = grid->viewport()->grab().toImage();
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    return image.pixelColor(cell.right() - 2, cell.bottom() - 1);
  }

  // The files of the grid's rows, as "<directory under the root>/<name>".
  QStringList RowFiles() const {
    QStringList files;
    for (int row = 0; row < window_->Form().ShownRowCount(); ++row) {
      const auto file = window_->Form().GetRowFile(row);
      files << QString::fromLocal8Bit(file.directory.mid(Root().size()) + '/' + file.name);
    }
    return files;
  }

  // A search by name compares no contents: the first marking item asks whether to go on.
  void GoOnMarkingUncompared() { window_->messages.answers = {zwil::kAnswerYes}; }

  void Mark(const QList<int>& rows) {
    for (int row : rows) window_->ClickRow(row);
    QCOMPARE(window_->MarkedRows(), rows);
  }

  // Two files "same.bin" of four bytes each in a and b, two more of other bytes in c and d:
  // one name and one size, two sets by their contents.
  void MakeTwoSetsOfOneName() {
    for (const char* directory : {"a", "b"})
      WriteTestFile(Root() + "/" + directory + "/same.bin", "1111");
    for (const char* directory : {"c", "d"})
      WriteTestFile(Root() + "/" + directory + "/same.bin", "2222");
  }

  // x.txt three times and y.txt twice.
  void MakeXAndY() {
    for (int i = 1; i <= 3; ++i) WriteTestFile(Root() + QString("/x%1/x.txt").arg(i), "x");
    for (int i = 1; i <= 2; ++i) WriteTestFile(Root() + QString("/y%1/y.txt").arg(i), "y");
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

  void setsOfOneNameAndSizeButOtherContentsStayApart_data() {
    QTest::addColumn<bool>("tree");
    QTest::newRow("list") << false;
    QTest::newRow("tree") << true;
  }

  void setsOfOneNameAndSizeButOtherContentsStayApart() {
    QFETCH(bool, tree);
    MakeTwoSetsOfOneName();
    window_->Find<QAction>("mnuSetNumber")->trigger();
    window_->SetView(tree, true);
    window_->Search(Root(), "rbMatchBinary");
    if (tree) {
      QCOMPARE(window_->Nodes(), QStringList({"same.bin"}));
      window_->PressNode("same.bin");
    }
    QCOMPARE(window_->Form().ShownRowCount(), 4);
    QCOMPARE(window_->Titles().last(), Utf8("セット"));
    const zwil::ResultGridModel& grid = window_->Form().ResultGrid();
    const int set_column = grid.columnCount() - 1;
    QStringList sets;
    for (int row = 0; row < 4; ++row) sets << grid.Cell(set_column, row);
    QCOMPARE(sets, QStringList({"1", "1", "2", "2"}));
    // Each set holds the files of one contents.
    QStringList contents;
    for (const QString& file : RowFiles()) contents << ReadTestFile(Root() + file);
    QCOMPARE(contents[0], contents[1]);
    QCOMPARE(contents[2], contents[3]);
    QVERIFY(contents[0] != contents[2]);
    // The second set's rows have a background of their own, neither the first set's nor the
    // marks'.
    window_->Grid()->clearSelection();
    QCoreApplication::processEvents();
    const QColor first = PixelOfCell(0, 0);
    const QColor second = PixelOfCell(0, 2);
    QCOMPARE(PixelOfCell(0, 1), first);
    QCOMPARE(PixelOfCell(0, 3), second);
    QVERIFY(first != second);
    QVERIFY(first != zwil::MarkColor && second != zwil::MarkColor);
    // The path column still takes what the others leave.
    int total = 0;
    for (int col = 0; col < grid.columnCount(); ++col) total += window_->Grid()->columnWidth(col);
    QCOMPARE(total, window_->Grid()->viewport()->width());
  }

  void theLastFilesOfASetAreAskedAboutFirst_data() {
    QTest::addColumn<bool>("tree");
    QTest::newRow("list") << false;
    QTest::newRow("tree") << true;
  }

  void theLastFilesOfASetAreAskedAboutFirst() {
    QFETCH(bool, tree);
    MakeXAndY();
    // The question is asked from the start.
    QVERIFY(window_->Find<QAction>("mnuGuardLastCopy")->isChecked());
    window_->SetView(tree, false);
    window_->Search(Root());
    if (tree) window_->PressNode("y.txt");
    const QStringList before = RowFiles();
    // Both files of y.txt.
    const QList<int> y_rows = tree ? QList<int>{0, 1} : QList<int>{3, 4};
    Mark(y_rows);
    ClearLogCalls();

    // Cancel: nothing happens at all.
    window_->messages.answers = {zwil::kAnswerCancel};
    window_->Choose("mnuDelete");
    QCOMPARE(window_->messages.shown.size(), 1u);
    const auto& question = window_->messages.shown.front();
    QCOMPARE(question.kind, zwil::MessageKind::Confirmation);
    QCOMPARE(question.buttons, zwil::ButtonBit(zwil::MessageButton::Yes) |
                                   zwil::ButtonBit(zwil::MessageButton::No) |
                                   zwil::ButtonBit(zwil::MessageButton::Cancel));
    // Enter leaves the sets alone.
    QCOMPARE(question.enter, zwil::MessageButton::No);
    QVERIFY2(question.text.contains(Utf8("y.txt（セット 2）")), qPrintable(question.text));
    QCOMPARE(RowFiles(), before);
    QCOMPARE(window_->MarkedRows(), y_rows);
    for (const QString& file : before) QVERIFY(QFile::exists(Root() + file));
    // The question and its answer are logged like every message.
    QCOMPARE(LogLines().size(), 2u);
    QCOMPARE(LogLines()[1].text, std::string("メッセージダイアログボタン：[Cancel]クリック"));

    if (tree) return;
    // Skip: y.txt stays, unmarked; the marked x.txt goes after its own question.
    window_->ClickRow(0);
    window_->messages.shown.clear();
    window_->messages.answers = {zwil::kAnswerNo, zwil::kAnswerYes};
    window_->Choose("mnuDelete");
    QCOMPARE(window_->messages.shown.size(), 2u);
    QVERIFY(window_->messages.shown[1].text.endsWith(Utf8(" を削除しますか？")));
    QVERIFY(!QFile::exists(Root() + before[0]));
    QCOMPARE(RowFiles(), before.mid(1));
    QVERIFY(window_->MarkedRows().isEmpty());
  }

  // Through the window's own box, as a hurried user answers it: a move asks nothing per file.
  void enterLeavesTheLastFilesWhereTheyAre_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("x_moved");
    QTest::newRow("Enter: いいえ") << int(Qt::Key_Return) << true;
    QTest::newRow("Escape: キャンセル") << int(Qt::Key_Escape) << false;
  }

  void enterLeavesTheLastFilesWhereTheyAre() {
    QFETCH(int, key);
    QFETCH(bool, x_moved);
    MakeXAndY();
    window_->SetView(false, false);
    window_->Search(Root());
    const QStringList before = RowFiles();
    Mark({0, 3, 4});  // one x.txt, both y.txt
    const QString target = files_->path() + "/target";
    QVERIFY(QDir().mkpath(target));
    window_->chooser.answers = {target};
    window_->Form().SetMessagePresenter(nullptr);
    QString asked;
    QTimer::singleShot(0, [&asked, key] {
      auto* box = qobject_cast<zwil::MessageDialog*>(QApplication::activeModalWidget());
      QVERIFY(box != nullptr);
      asked = box->findChild<QLabel*>("MessageText")->text();
      QTest::keyClick(box, static_cast<Qt::Key>(key));
    });
    window_->Choose("mnuMove");
    window_->Form().SetMessagePresenter(&window_->messages);

    QVERIFY2(asked.contains(Utf8("y.txt（セット 2）")), qPrintable(asked));
    for (const QString& file : before.mid(3)) QVERIFY(QFile::exists(Root() + file));
    QCOMPARE(QFile::exists(Root() + before[0]), !x_moved);
    QCOMPARE(QFile::exists(target + "/x.txt"), x_moved);
    QCOMPARE(RowFiles(), x_moved ? before.mid(1) : before);
  }

  void copyingAWholeSetAsksNothing() {
    MakeXAndY();
    window_->SetView(false, false);
    window_->Search(Root());
    Mark({3, 4});
    const QString target = files_->path() + "/target";
    QVERIFY(QDir().mkpath(target));
    window_->chooser.answers = {target};
    window_->Choose("mnuCopy");
    QVERIFY(window_->messages.shown.empty());
    QVERIFY(QFile::exists(target + "/y.txt"));
  }

  void theGridsPopupMenuTakesTheTrashTheLinksAndTheMarkingItemsWhileItIsOpen() {
    auto* popup = window_->Find<QMenu>("bsSkinPopupMenu1");
    const QList<QAction*> file_actions = popup->actions();
    QCOMPARE(file_actions.size(), 6);
    emit window_->Grid()->customContextMenuRequested(QPoint(5, 5));
    QTRY_VERIFY(popup->isVisible());
    QStringList shown;
    for (QAction* item : popup->actions()) shown << item->objectName();
    QCOMPARE(shown,
             QStringList({"mnuEdit", "mnuOpen", "mnuPrint", "mnuDelete", "mnuTrash", "mnuCopy",
                          "mnuMove", "mnuLinkCopies", "mnuShareBlocks", "", "mnuMarkKeepNewest",
                          "mnuMarkKeepOldest", "mnuMarkKeepFirst", "mnuMarkKeepShortestPath",
                          "mnuMarkKeepFolder", "mnuUnmarkAll", "mnuInvertMarks"}));
    QCOMPARE(window_->Find<QAction>("mnuTrash")->text(), Utf8("ごみ箱へ移動"));
    popup->hide();
    QCOMPARE(popup->actions(), file_actions);
    // The same items stay in the menu bar's marking menu.
    QCOMPARE(window_->Find<QMenu>("mnuMark")->title(), Utf8("マーク(&M)"));
    QVERIFY(window_->Find<QMenu>("mnuMark")->actions().contains(
        window_->Find<QAction>("mnuMarkKeepNewest")));
  }

  // A search by name without 詳細情報 reads no times: the rule reads those the files have now.
  // The first listed file of each set is the one a guess would keep; the times make it the
  // wrong one for each rule.
  void theNewestAndTheOldestAreTheFilesTimesAfterASearchThatReadNone_data() {
    QTest::addColumn<QByteArray>("item");
    QTest::addColumn<QList<int>>("kept");  // the listed files kept of k.txt and of m.txt
    QTest::newRow("newest") << QByteArray("mnuMarkKeepNewest") << QList<int>({2, 1});
    // Of two oldest files, the first listed.
    QTest::newRow("oldest") << QByteArray("mnuMarkKeepOldest") << QList<int>({1, 2});
  }

  void theNewestAndTheOldestAreTheFilesTimesAfterASearchThatReadNone() {
    QFETCH(QByteArray, item);
    QFETCH(QList<int>, kept);
    for (const char* file : {"/b/k.txt", "/cccc/k.txt", "/e/m.txt", "/f/m.txt", "/g/m.txt"})
      WriteTestFile(Root() + file, "t");
    window_->SetView(false, false);
    window_->Search(Root());
    const QStringList files = RowFiles();
    QCOMPARE(files.size(), 5);
    // k.txt: 09:10, then 09:30; m.txt: 09:50, then 09:05 twice; in the order listed.
    const QDate day = QDate::currentDate().addDays(-1);
    QMap<QString, QList<int>> minutes = {{"k.txt", {10, 30}}, {"m.txt", {50, 5, 5}}};
    QStringList expected;
    QMap<QString, int> listed;
    for (const QString& path : files) {
      const QString name = path.section('/', -1);
      const int nth = ++listed[name];
      QFile file(Root() + path);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(QDateTime(day, QTime(9, minutes[name][nth - 1])),
                               QFileDevice::FileModificationTime));
      if (nth == kept[name == "k.txt" ? 0 : 1]) expected << path;
    }
    GoOnMarkingUncompared();
    window_->Choose(item.constData());
    QStringList unmarked;
    for (int row = 0; row < 5; ++row) {
      if (!window_->MarkedRows().contains(row)) unmarked << files[row];
    }
    QCOMPARE(unmarked, expected);
    QCOMPARE(window_->messages.shown.size(), 1u);  // the question about contents alone
  }

  // A file whose time cannot be read now (gone, or a link in its place) is never kept by a
  // guess: its set stays unmarked, and the user is told which sets.
  void aSetWithATimeThatCannotBeReadStaysUnmarked() {
    MakeXAndY();
    window_->SetView(false, true);
    window_->Search(Root());
    const QStringList files = RowFiles();
    QCOMPARE(files.size(), 5);
    QVERIFY(QFile::remove(Root() + files[1]));  // an x.txt
    QVERIFY(QFile::remove(Root() + files[4]));
    QVERIFY(QFile::link(Root() + files[3], Root() + files[4]));  // a y.txt
    for (int row = 0; row < 5; ++row) window_->ClickRow(row);
    ClearLogCalls();
    GoOnMarkingUncompared();
    window_->Choose("mnuMarkKeepOldest");

    QVERIFY(window_->MarkedRows().isEmpty());
    QCOMPARE(window_->messages.shown.size(), 2u);
    const auto& message = window_->messages.shown[1];
    QCOMPARE(message.kind, zwil::MessageKind::Warning);
    QCOMPARE(message.buttons, zwil::kButtonsOk);
    QCOMPARE(message.text, Utf8("更新日時を読み込めないファイルがあるため、次のセットはマークしま"
                                "せんでした：\n　x.txt（セット 1）\n　y.txt（セット 2）"));
    // The menu line, the question about contents and its button, then the message and its
    // button.
    QCOMPARE(LogLines().size(), 5u);

    // Once the files are back, the rule decides again.
    WriteTestFile(Root() + files[1], "x");
    QVERIFY(QFile::remove(Root() + files[4]));
    WriteTestFile(Root() + files[4], "y");
    window_->Choose("mnuMarkKeepOldest");
    QCOMPARE(window_->MarkedRows().size(), 3);
    QCOMPARE(window_->messages.shown.size(), 2u);
  }

  void allButTheNewestAreMarked() {
    MakeXAndY();
    // Modification times: x2 newest of x.txt, y1 newest of y.txt.
    const QDateTime base = QDateTime::currentDateTime().addDays(-10);
    const struct {
      const char* file;
      int days;
    } times[] = {
        {"/x1/x.txt", 1}, {"/x2/x.txt", 5}, {"/x3/x.txt", 3}, {"/y1/y.txt", 4}, {"/y2/y.txt", 2}};
    for (const auto& t : times) {
      QFile file(Root() + t.file);
      QVERIFY(file.open(QIODevice::ReadWrite));
      QVERIFY(file.setFileTime(base.addDays(t.days), QFileDevice::FileModificationTime));
    }
    window_->SetView(false, true);
    window_->Search(Root());
    const QStringList files = RowFiles();
    QCOMPARE(files.size(), 5);
    GoOnMarkingUncompared();
    window_->Choose("mnuMarkKeepNewest");
    QStringList unmarked;
    for (int row = 0; row < 5; ++row) {
      if (!window_->MarkedRows().contains(row)) unmarked << files[row];
    }
    QCOMPARE(unmarked, QStringList({"/x2/x.txt", "/y1/y.txt"}));
    QCOMPARE(PixelOfCell(0, window_->MarkedRows().first()), zwil::MarkColor);
    QCOMPARE(LogLines().size(), 3u);  // the menu line, the question and its button
    QCOMPARE(LogLines()[0].level, 2);
    QCOMPARE(LogLines()[0].text, std::string("ﾒﾆｭｰ:最新のファイルを残してマーク 選択"));

    window_->Choose("mnuInvertMarks");
    QCOMPARE(window_->MarkedRows().size(), 2);
    window_->Choose("mnuUnmarkAll");
    QVERIFY(window_->MarkedRows().isEmpty());
  }
};

QTEST_MAIN(ResultSetsTest)
#include "result_sets_test.moc"
