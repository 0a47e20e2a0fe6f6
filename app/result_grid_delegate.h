// Paints the cells of the result grid: a drawing handler of the window gets each data cell
// first; the toolkit paints it in its own way when the handler leaves it alone.
#pragma once

#include <QBrush>
#include <QColor>
#include <QFont>
#include <QRect>
#include <QStyledItemDelegate>
#include <functional>

namespace zwil {

// A data cell with the colours the toolkit would paint it in.
struct GridCanvasCell {
  int column = 0;
  int row = 0;   // 0 is the first data row
  QRect rect;    // the cell inside its grid lines
  QBrush brush;  // the background the toolkit gave the cell
  QColor pen;    // the colour of its text
  QFont font;
  bool selected = false;  // the row is the grid's selection
};

class ResultGridDelegate : public QStyledItemDelegate {
  Q_OBJECT

 public:
  // True when the handler has painted the whole cell, text included.
  using DrawCellHandler = std::function<bool(QPainter& canvas, const GridCanvasCell& cell)>;

  explicit ResultGridDelegate(DrawCellHandler handler, QObject* parent = nullptr);
  void SetHandler(DrawCellHandler handler) { handler_ = std::move(handler); }

  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

 private:
  DrawCellHandler handler_;
};

}  // namespace zwil
