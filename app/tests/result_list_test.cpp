// The result grid after searches with the real engine over temporary trees: what it shows in
// each of the four display forms, marking rows with the mouse and the colour of marked rows,
// opening a file with a double click, and the mouse wheel.
#include <QAction>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QWheelEvent>
#include <algorithm>
#include <cstring>

#include "MainForm.h"
#include "engine_text.h"
#include "result_grid_model.h"
#include "result_grid_view.h"
#include "result_window.h"
#include "time_column_width.h"

using namespace zwil::testing;

namespace {

// Stands for the width of the time column in the grid's font.
constexpr int kTimeWidth = -1;

QString Utf8(const char* text) {
  return QString::fromUtf8(text);
}

QStringList Sorted(QStringList list) {
  list.sort();
  return list;
}

DuplicatedFileInfo SyntheticRecord(const QByteArray& name, const QByteArray& directory) {
  DuplicatedFileInfo record{};
  std::memcpy(record.FileName, name.constData(),
              std::min<std::size_t>(name.size(), sizeof record.FileName));
  std::memcpy(record.FoldedName, record.FileName, sizeof record.FoldedName);
  std::memcpy(record.Directory, directory.constData(),
              std::min<std::size_t>(directory.size(), sizeof record.Directory));
  return record;
}

}  // namespace

class ResultListTest : public QObject {
  Q_OBJECT

 private:
  PrivateUserDirectories dirs_;
  QTemporaryDir files_;
  std::unique_ptr<ResultWindow> window_;

  // "Data.txt" three times (4, 4 and 6 bytes, one of them spelt "data.TXT") and "b.txt" twice.
  QString MakeTree() {
    const QString root = files_.path() + "/tree";
    WriteTestFile(root + "/one/Data.txt", "1234");
    WriteTestFile(root + "/two/data.TXT", "1234");
    WriteTestFile(root + "/three/Data.txt", "123456");
    WriteTestFile(root + "/one/b.txt", "b");
    WriteTestFile(root + "/two/b.txt", "b");
    WriteTestFile(root + "/unique.txt", "u");
    return root;
  }

  QColor PixelOfCell(int column, int row) const {
    QTableView* grid = window_->Grid();
    const QImage image = grid->viewport()->grab().toImage();
    // The bottom-right corner of the cell: the text starts at the top-left.
    const QRect cell = grid->visualRect(grid->model()->index(row, column));
    return image.pixelColor(cell.right() - 2, cell.bottom() - 1);
  }

  // A grid of `count` rows with synthetic records, without the engine.
  void ShowSyntheticRows(int count) {
    std::vector<DuplicatedFileInfo> records;
    for (int i = 0; i < count; ++i) {
      records.push_back(SyntheticRecord("f" + QByteArray::number(i), "/nowhere"));
    }
    window_->Form().SetResultRecords(std::move(records));
    window_->Form().ShowSearchResults();
    QCoreApplication::processEvents();
  }

  void Wheel(int delta) {
    QWidget* viewport = window_->Grid()->viewport();
    const QPointF centre = QRectF(viewport->rect()).center();
    QWheelEvent event(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(viewport, &event);
  }

 private slots:
  void init() { window_ = std::make_unique<ResultWindow>(); }
  void cleanup() { window_.reset(); }

  void theGridInEachDisplayForm_data() {
    QTest::addColumn<bool>("tree");
    QTest::addColumn<bool>("detailed");
    QTest::addColumn<QStringList>("titles");
    QTest::addColumn<QList<int>>("widths");  // all columns but the last
    QTest::addColumn<QStringList>("rows");   // sorted; "T" stands for a modification time
    QTest::newRow("simple list") << false << false << QStringList{Utf8("ファイル名"), Utf8("パス")}
                                 << QList<int>{100}
                                 << QStringList{"Data.txt | /one", "Data.txt | /three",
                                                "b.txt | /one", "b.txt | /two", "data.TXT | /two"};
    QTest::newRow("detailed list")
        << false << true
        << QStringList{Utf8("ファイル名"), Utf8("サイズ"), Utf8("更新日時"), Utf8("パス")}
        << QList<int>{100, 100, kTimeWidth}
        << QStringList{"Data.txt | 4 bytes | T | /one", "Data.txt | 6 bytes | T | /three",
                       "b.txt | 1 bytes | T | /one", "b.txt | 1 bytes | T | /two",
                       "data.TXT | 4 bytes | T | /two"};
    // The tree forms list the set of the node "data.txt".
    QTest::newRow("simple tree") << true << false << QStringList{Utf8("パス")} << QList<int>{}
                                 << QStringList{"/one", "/three", "/two"};
    QTest::newRow("detailed tree")
        << true << true << QStringList{Utf8("サイズ"), Utf8("更新日時"), Utf8("パス")}
        << QList<int>{100, kTimeWidth}
        << QStringList{"4 bytes | T | /one", "4 bytes | T | /two", "6 bytes | T | /three"};
  }

  void theGridInEachDisplayForm() {
    QFETCH(bool, tree);
    QFETCH(bool, detailed);
    QFETCH(QStringList, titles);
    QFETCH(QList<int>, widths);
    QFETCH(QStringList, rows);
    const QString root = MakeTree();
    window_->SetView(tree, detailed);
    window_->Search(root);
    if (tree) {
      QCOMPARE(window_->Nodes(), QStringList({"b.txt", "data.txt"}));
      QCOMPARE(window_->Form().ShownRowCount(), 0);
      window_->PressNode("data.txt");
    }

    QCOMPARE(window_->Titles(), titles);
    QTableView* grid = window_->Grid();
    for (int col = 0; col < widths.size(); ++col) {
      QCOMPARE(grid->columnWidth(col),
               widths[col] == kTimeWidth ? zwil::TimeColumnWidth(grid->font()) : widths[col]);
    }
    int total = 0;
    for (int col = 0; col < titles.size(); ++col) total += grid->columnWidth(col);
    QCOMPARE(total, grid->viewport()->width());  // the last column takes the rest

    QStringList shown = window_->Rows(root);
    static const QRegularExpression time(R"(\d{4}/\d\d/\d\d \d\d:\d\d)");
    for (QString& row : shown) row.replace(time, "T");
    QCOMPARE(Sorted(shown), rows);
    QCOMPARE(window_->Form().ShownRowCount(), rows.size());
    QCOMPARE(window_->Form().ResultGrid().rowCount(), rows.size());
  }

  void aFieldWithoutAZeroByteShowsAllItsBytes() {
    // Names cannot be that long on disk: the records are made here.
    const QByteArray name(sizeof DuplicatedFileInfo::FileName, 'n');
    const QByteArray directory(sizeof DuplicatedFileInfo::Directory, 'd');
    window_->Form().SetResultRecords({SyntheticRecord(name, directory), SyntheticRecord("x", "/")});
    window_->Form().ShowSearchResults();
    QCOMPARE(window_->Form().ResultGrid().Cell(0, 0), QString(name));
    QCOMPARE(window_->Form().ResultGrid().Cell(1, 0), QString(directory));
    QCOMPARE(window_->Form().GetRowFile(0).name, name);
    QCOMPARE(window_->Form().ResultGrid().Cell(0, 1), QStringLiteral("x"));
  }

  void clicksMarkRowsThatArePaintedInTheMarkColour() {
    const QString root = MakeTree();
    window_->SetView(false, true);
    window_->Search(root);
    QCOMPARE(window_->Form().ResultCount(), 5);
    window_->ClickRow(1);
    window_->ClickRow(3);
    window_->ClickRow(4);
    window_->ClickRow(4);
    QCOMPARE(window_->MarkedRows(), QList<int>({1, 3}));
    for (int col = 0; col < 4; ++col) {
      QCOMPARE(PixelOfCell(col, 1), zwil::MarkColor);
      QCOMPARE(PixelOfCell(col, 3), zwil::MarkColor);
      QVERIFY(PixelOfCell(col, 0) != zwil::MarkColor);
      QVERIFY(PixelOfCell(col, 4) != zwil::MarkColor);
    }
    // A click on the title row or below the last row marks nothing.
    QTableView* grid = window_->Grid();
    QTest::mouseClick(grid->horizontalHeader()->viewport(), Qt::LeftButton, {}, QPoint(10, 5));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                      QPoint(10, grid->viewport()->height() - 3));
    QCOMPARE(window_->MarkedRows(), QList<int>({1, 3}));

    // Choosing the detailed form again empties the grid and drops the marks.
    window_->SetView(false, false);
    QCOMPARE(window_->Rows(root), QStringList({" | "}));
    QCOMPARE(window_->Form().ResultCount(), 5);
    QVERIFY(window_->MarkedRows().isEmpty());
    window_->ClickRow(0);
    QVERIFY(window_->MarkedRows().isEmpty());
  }

  void aGridWithoutResultsMarksAndOpensNothing() {
    FakeDesktopHelpers helpers;
    const QString root = files_.path() + "/unique";
    WriteTestFile(root + "/x.txt", "x");
    window_->Search(root);
    QCOMPARE(window_->Form().ResultGrid().rowCount(), 1);
    window_->ClickRow(0);
    window_->DoubleClickRow(0);
    QVERIFY(window_->MarkedRows().isEmpty());
    QTest::qWait(200);
    QCOMPARE(helpers.Calls(), QStringList());
  }

  void aDoubleClickOpensTheFileOfTheRow_data() {
    QTest::addColumn<bool>("tree");
    QTest::newRow("list") << false;
    QTest::newRow("tree") << true;
  }

  void aDoubleClickOpensTheFileOfTheRow() {
    QFETCH(bool, tree);
    FakeDesktopHelpers helpers;
    const QString root = MakeTree();
    window_->SetView(tree, false);
    window_->Search(root);
    if (tree) window_->PressNode("data.txt");
    const auto file = window_->Form().GetRowFile(1);
    window_->DoubleClickRow(1);
    // The files keep their own names in the tree view as well.
    const QString path = QString::fromLocal8Bit(file.directory + '/' + file.name);
    QVERIFY(QFile::exists(path));
    QTRY_COMPARE(helpers.Calls(), QStringList({"xdg-open " + path}));
    // The first click of the two marked the row.
    QCOMPARE(window_->MarkedRows(), QList<int>({1}));
  }

  void theWheelScrollsOneRowAStepAndKeepsTheCurrentRow() {
    ShowSyntheticRows(100);
    QTableView* grid = window_->Grid();
    QScrollBar* bar = grid->verticalScrollBar();
    grid->setCurrentIndex(grid->model()->index(4, 0));
    QCOMPARE(bar->value(), 0);
    Wheel(-120);
    QCOMPARE(bar->value(), 1);
    Wheel(-360);
    QCOMPARE(bar->value(), 4);
    Wheel(-60);  // half a step waits for the other half
    QCOMPARE(bar->value(), 4);
    Wheel(-60);
    QCOMPARE(bar->value(), 5);
    Wheel(120);
    QCOMPARE(bar->value(), 4);
    QCOMPARE(grid->currentIndex().row(), 4);

    // Down to the point where the last row shows whole, and up to the first row.
    const int visible = grid->viewport()->height() / 20;
    for (int i = 0; i < 200; ++i) Wheel(-120);
    QCOMPARE(bar->value(), 100 - visible);
    const QRect last = grid->visualRect(grid->model()->index(99, 0));
    QVERIFY(grid->viewport()->rect().contains(last));
    for (int i = 0; i < 200; ++i) Wheel(120);
    QCOMPARE(bar->value(), 0);
    QCOMPARE(grid->currentIndex().row(), 4);
    QVERIFY(window_->MarkedRows().isEmpty());
  }
};

QTEST_MAIN(ResultListTest)
#include "result_list_test.moc"
