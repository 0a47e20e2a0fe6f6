// The result grid's view: a table with one title row (the header), rows 20 pixels high, grid
// lines in the window-text colour and columns the user can resize. It lays its columns out for
// a display form, paints the rows that show files with their marks and set bands, and turns
// the vertical wheel into single steps that its owner scrolls by.
#pragma once

#include <QColor>
#include <QTableView>
#include <functional>
#include <vector>

#include "result_grid_delegate.h"
#include "result_grid_model.h"

namespace zwil {

// The background of a marked grid row.
inline const QColor MarkColor(217, 240, 210);

// The background of the rows of every other set, so that one set stands apart from the next;
// a cool grey-blue, far from the green of the marks.
inline const QColor SetBandColor(232, 236, 246);

// The grid's columns for a display form.
struct GridLayout {
  std::vector<ResultColumn> columns;
  std::vector<int> widths;  // the columns before the path, which takes the rest
  int set_number_column = -1;
  int time_column = -1;  // as wide as the time texts need in the grid's font
};

// The set number column, when shown, follows the path in the detailed forms; the path then
// takes what the other columns leave.
inline constexpr int kSetNumberWidth = 50;

GridLayout GridLayoutFor(bool tree_view, bool detailed, bool set_numbers);

class ResultGridView : public QTableView {
  Q_OBJECT

 public:
  explicit ResultGridView(QWidget* parent = nullptr);

  // Shows `model`, whose cells go through the drawing handler: DrawCell until another is set.
  void SetResultModel(ResultGridModel* model);
  void SetDrawCellHandler(ResultGridDelegate::DrawCellHandler handler);

  // Gives the columns of `layout` their widths; the path column takes what the others leave of
  // the grid's width, now or, before the grid has one, at its first resize.
  void SetColumnWidths(const GridLayout& layout);

  // Paints a cell of a row that shows a file: a marked row in MarkColor, the rows of every other
  // set in SetBandColor, the text from the cell's top-left corner, clipped to the cell. False
  // for the other rows, which the toolkit paints.
  bool DrawCell(QPainter& canvas, const GridCanvasCell& cell) const;

  // One row down, but not past the point where the last row shows whole; one row up, but not
  // above the first. Neither changes the current row.
  void ScrollDownOneRow();
  void ScrollUpOneRow();

  // Runs `change`, which may close the rows up under the grid, as one update of the model: the
  // top row and the current row keep their numbers where the grid still has them.
  void KeepPosition(const std::function<void()>& change);

 signals:
  // One step of the vertical wheel, towards the user (down) or away (up). The view itself does
  // not scroll for the wheel, nor move its current row.
  void MouseWheelDown();
  void MouseWheelUp();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void wheelEvent(QWheelEvent* event) override;

 private:
  void SetLastColumnWidth();

  ResultGridModel* model_ = nullptr;
  ResultGridDelegate* delegate_ = nullptr;
  int path_column_ = -1;
  bool last_column_pending_ = false;
  int wheel_steps_ = 0;  // wheel turn not yet reported, in eighths of a degree
};

}  // namespace zwil
