// The time column's width against the fonts the window draws with, in a real table view.
#include <QFontInfo>
#include <QFontMetrics>
#include <QHeaderView>
#include <QPainter>
#include <QStandardItemModel>
#include <QTableView>
#include <QtTest>
#include <map>

#include "fonts.h"
#include "result_grid_delegate.h"
#include "time_column_width.h"

namespace zwil::testing {

class TimeColumnWidthTest : public QObject {
  Q_OBJECT

 private slots:
  void initTestCase() { InstallFontSubstitutions(); }
  void showsEveryTimeWholeInTheGridsCells();
  void neverGoesBelowTheDesignWidth();
};

void TimeColumnWidthTest::showsEveryTimeWholeInTheGridsCells() {
  const QFont font = WindowFont();
  // The window maps its Japanese font to IPA P Gothic; another font would measure otherwise.
  QCOMPARE(QFontInfo(font).family(), QStringLiteral("IPAPGothic"));
  const int width = TimeColumnWidth(font);
  qInfo() << "time column width" << width << "for" << QFontInfo(font).family();

  const QStringList times = {"2024/04/01 10:15", "2024/12/31 23:59", "2000/08/08 08:48",
                             "1999/09/09 09:09", "2222/02/22 22:22"};
  QStandardItemModel model(times.size(), 2);
  for (int row = 0; row < times.size(); ++row) model.setItem(row, 0, new QStandardItem(times[row]));
  QTableView grid;
  grid.setFont(font);
  grid.setModel(&model);
  grid.verticalHeader()->hide();
  grid.setColumnWidth(0, width);
  grid.resize(width + 200, 300);
  // The cells are measured where the window's drawing handler would paint them: the text from
  // the cell's top-left corner, clipped to the cell.
  std::map<int, int> spare;  // row -> cell width minus text width
  grid.setItemDelegate(new ResultGridDelegate(
      [&](QPainter& canvas, const GridCanvasCell& cell) {
        if (cell.column == 0) {
          canvas.setFont(cell.font);
          spare[cell.row] =
              cell.rect.width() - canvas.fontMetrics().horizontalAdvance(times[cell.row]);
        }
        return false;
      },
      &grid));
  grid.show();
  QVERIFY(QTest::qWaitForWindowExposed(&grid));
  grid.viewport()->repaint();
  QCOMPARE(spare.size(), std::size_t(times.size()));
  for (const auto& [row, room] : spare) QVERIFY2(room >= 0, qPrintable(times[row]));
}

void TimeColumnWidthTest::neverGoesBelowTheDesignWidth() {
  QCOMPARE(TimeColumnWidth(PixelFont("Arial", 6)), kTimeColumnDesignWidth);
  QVERIFY(TimeColumnWidth(PixelFont("ＭＳ Ｐゴシック", 24)) > 2 * kTimeColumnDesignWidth - 20);
}

}  // namespace zwil::testing

QTEST_MAIN(zwil::testing::TimeColumnWidthTest)
#include "time_column_width_test.moc"
