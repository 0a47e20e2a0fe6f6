#include "result_grid_view.h"

#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>
#include <algorithm>

#include "APPDEF.h"
#include "time_column_width.h"

namespace zwil {
namespace {

QString Text(const char* utf8) {
  return QString::fromUtf8(utf8);
}

}  // namespace

GridLayout GridLayoutFor(bool tree_view, bool detailed, bool set_numbers) {
  const ResultColumn name{Text(APPDEF::ColumnFileName), ResultField::FileName};
  const ResultColumn size{Text(APPDEF::ColumnSize), ResultField::SizeText};
  const ResultColumn time{Text(APPDEF::ColumnLastWriteTime), ResultField::LastWriteTimeText};
  const ResultColumn path{Text(APPDEF::ColumnPath), ResultField::Directory};
  const ResultColumn set{Text(APPDEF::ColumnSetNumber), ResultField::SetNumber};
  if (!tree_view && !detailed) return {{name, path}, {100}};
  if (!detailed) return {{path}, {}};
  GridLayout layout = tree_view ? GridLayout{{size, time, path}, {100, 100}, -1, 1}
                                : GridLayout{{name, size, time, path}, {100, 100, 100}, -1, 2};
  if (set_numbers) {
    layout.columns.push_back(set);
    layout.set_number_column = static_cast<int>(layout.columns.size()) - 1;
  }
  return layout;
}

ResultGridView::ResultGridView(QWidget* parent) : QTableView(parent) {
  // No title column; the title row is as high as the others.
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  verticalHeader()->setDefaultSectionSize(20);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setFixedHeight(20);
  setStyleSheet(QStringLiteral("QTableView { gridline-color: palette(window-text); }"));
  verticalScrollBar()->setObjectName(QStringLiteral("bsSkinScrollBar1"));
  horizontalScrollBar()->setObjectName(QStringLiteral("bsSkinScrollBar2"));
  delegate_ = new ResultGridDelegate(
      [this](QPainter& canvas, const GridCanvasCell& cell) { return DrawCell(canvas, cell); },
      this);
  setItemDelegate(delegate_);
}

void ResultGridView::SetResultModel(ResultGridModel* model) {
  model_ = model;
  setModel(model);
}

void ResultGridView::SetDrawCellHandler(ResultGridDelegate::DrawCellHandler handler) {
  delegate_->SetHandler(std::move(handler));
  viewport()->update();
}

void ResultGridView::SetColumnWidths(const GridLayout& layout) {
  for (int col = 0; const int width : layout.widths) setColumnWidth(col++, width);
  if (layout.set_number_column >= 0) setColumnWidth(layout.set_number_column, kSetNumberWidth);
  if (layout.time_column >= 0) setColumnWidth(layout.time_column, TimeColumnWidth(font()));
  const auto path =
      std::find_if(layout.columns.begin(), layout.columns.end(),
                   [](const ResultColumn& c) { return c.field == ResultField::Directory; });
  path_column_ =
      path == layout.columns.end() ? -1 : static_cast<int>(path - layout.columns.begin());
  // Until the window has been laid out the grid has no width yet; its first resize then sets
  // the last column.
  last_column_pending_ = true;
  if (isVisible()) SetLastColumnWidth();
}

void ResultGridView::SetLastColumnWidth() {
  // The path column takes what the others leave of the grid's width (inside its frame, not
  // counting scroll bars, which the grid shows only when needed).
  last_column_pending_ = false;
  if (path_column_ < 0 || model_ == nullptr) return;
  int rest = width() - 2 * frameWidth();
  for (int col = 0; col < model_->columnCount(); ++col) {
    if (col != path_column_) rest -= columnWidth(col);
  }
  setColumnWidth(path_column_, std::max(rest, 0));
}

void ResultGridView::resizeEvent(QResizeEvent* event) {
  QTableView::resizeEvent(event);
  if (last_column_pending_) SetLastColumnWidth();
}

void ResultGridView::wheelEvent(QWheelEvent* event) {
  // One step of the vertical wheel at a time; the grid's own wheel handling, which would also
  // move the current row, does not run for it.
  const int turn = event->angleDelta().y();
  if (turn == 0) {
    QTableView::wheelEvent(event);
    return;
  }
  event->accept();
  wheel_steps_ += turn;
  for (; wheel_steps_ <= -QWheelEvent::DefaultDeltasPerStep;
       wheel_steps_ += QWheelEvent::DefaultDeltasPerStep) {
    emit MouseWheelDown();
  }
  for (; wheel_steps_ >= QWheelEvent::DefaultDeltasPerStep;
       wheel_steps_ -= QWheelEvent::DefaultDeltasPerStep) {
    emit MouseWheelUp();
  }
}

void ResultGridView::ScrollDownOneRow() {
  QScrollBar* bar = verticalScrollBar();
  const int top_row = bar->value();
  const int visible_rows = viewport()->height() / verticalHeader()->defaultSectionSize();
  if (model_ != nullptr && top_row + visible_rows < model_->rowCount()) bar->setValue(top_row + 1);
}

void ResultGridView::ScrollUpOneRow() {
  QScrollBar* bar = verticalScrollBar();
  if (bar->value() > 0) bar->setValue(bar->value() - 1);
}

void ResultGridView::KeepPosition(const std::function<void()>& change) {
  const int top_row = verticalScrollBar()->value();
  const int current_row = currentIndex().row();
  const int current_column = std::max(currentIndex().column(), 0);
  model_->BeginUpdate();
  change();
  model_->EndUpdate();
  verticalScrollBar()->setValue(top_row);
  const int rows = model_->rowCount();
  if (current_row >= 0 && rows > 0) {
    selectionModel()->setCurrentIndex(
        model_->index(std::min(current_row, rows - 1), current_column),
        QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
  }
}

bool ResultGridView::DrawCell(QPainter& canvas, const GridCanvasCell& cell) const {
  // Only the rows that show files are painted here; the toolkit paints the others.
  if (model_ == nullptr || cell.row >= model_->ShownRowCount()) return false;
  QBrush brush = cell.brush;
  QColor pen = cell.pen;
  if (model_->IsRowMarked(cell.row)) {
    brush = MarkColor;
    pen = palette().color(QPalette::Text);
  } else if (!cell.selected && model_->RowBand(cell.row) != 0) {
    brush = SetBandColor;
  }
  // The whole cell in the row's colour, the text from its top-left corner, clipped to the cell.
  canvas.fillRect(cell.rect, brush);
  canvas.setClipRect(cell.rect);
  canvas.setFont(cell.font);
  canvas.setPen(pen);
  canvas.drawText(cell.rect, Qt::AlignLeft | Qt::AlignTop, model_->Cell(cell.column, cell.row));
  return true;
}

}  // namespace zwil
