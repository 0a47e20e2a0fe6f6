/*
 * Each cell goes to the handler with colours already resolved from the style option; without a
 * handler, or when it returns false, the stock painting runs instead.
 */
#include "result_grid_delegate.h"

#include <QPainter>

namespace zwil {

ResultGridDelegate::ResultGridDelegate(DrawCellHandler handler, QObject* parent)
    : QStyledItemDelegate(parent), handler_(std::move(handler)) {}

void ResultGridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  if (!handler_) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  const bool selected = (option.state & QStyle::State_Selected) != 0;
  // Disabled is tested first, so a disabled cell in an active window still gets the Disabled
  // colours.
  const QPalette::ColorGroup group = !(option.state & QStyle::State_Enabled) ? QPalette::Disabled
                                     : (option.state & QStyle::State_Active) ? QPalette::Active
                                                                             : QPalette::Inactive;
  GridCanvasCell cell;
  cell.column = index.column();
  cell.row = index.row();
  cell.rect = option.rect;
  cell.brush = option.palette.brush(group, selected ? QPalette::Highlight : QPalette::Base);
  cell.pen = option.palette.color(group, selected ? QPalette::HighlightedText : QPalette::Text);
  cell.font = option.font;
  cell.selected = selected;
  // A handler may change clip, font and pen; restoring them keeps the fallback below and later
  // cells unaffected.
  painter->save();
  const bool painted = handler_(*painter, cell);
  painter->restore();
  if (!painted) QStyledItemDelegate::paint(painter, option, index);
}

}  // namespace zwil
