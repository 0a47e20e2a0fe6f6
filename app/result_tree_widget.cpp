/*
 * Both handlers run the base class first and emit last, so a slot finds the selection and current
 * item already updated.
 */
#include "result_tree_widget.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace zwil {

ResultTreeWidget::ResultTreeWidget(QWidget* parent) : QTreeWidget(parent) {}

void ResultTreeWidget::keyReleaseEvent(QKeyEvent* event) {
  QTreeWidget::keyReleaseEvent(event);
  if (!event->isAutoRepeat()) emit KeyReleased(event->key());
}

void ResultTreeWidget::mousePressEvent(QMouseEvent* event) {
  QTreeWidget::mousePressEvent(event);
  emit MousePressed(event->button());
}

}  // namespace zwil
