/*
 * QTreeView handles each event before the signal goes out, so a slot that calls SelectedRow gets
 * the row as the event left it.
 */
#include "result_tree_view.h"

#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QMouseEvent>

namespace zwil {

ResultTreeView::ResultTreeView(QWidget* parent) : QTreeView(parent) {}

int ResultTreeView::SelectedRow() const {
  const QModelIndex current = currentIndex();
  // Qt keeps the current index apart from the selection, so a valid one may be unselected.
  if (!current.isValid() || selectionModel() == nullptr || !selectionModel()->isSelected(current)) {
    return -1;
  }
  return current.row();
}

void ResultTreeView::keyReleaseEvent(QKeyEvent* event) {
  QTreeView::keyReleaseEvent(event);
  if (!event->isAutoRepeat()) emit KeyReleased(event->key());
}

void ResultTreeView::mousePressEvent(QMouseEvent* event) {
  QTreeView::mousePressEvent(event);
  emit MousePressed(event->button());
}

}  // namespace zwil
