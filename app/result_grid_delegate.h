// Paints the cells of the result grid: the toolkit paints each data cell in its own way first,
// then hands it to a drawing handler of the window, which may paint over it.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>
#include <functional>

namespace zwil {

// A data cell as the toolkit has just painted it.
struct GridCanvasCell {
  int column = 0;
  int row = 0;   // as the grid counts rows: 1 is the first data row
  QRect rect;    // the cell inside its grid lines
  QBrush brush;  // the background the toolkit gave the cell
  QColor pen;    // the colour of its text
  QFont font;
};

class ResultGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  using DrawCellHandler = std::function<void(QPainter& canvas, const GridCanvasCell& cell)>;

  explicit ResultGridDelegate(DrawCellHandler handler, QObject* parent = nullptr);

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  DrawCellHandler handler_;
};

}  // namespace zwil
