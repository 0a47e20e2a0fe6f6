// A turn of the mouse wheel over a widget, as the window benchmarks scroll the result list.
#pragma once

#include <QCoreApplication>
#include <QRectF>
#include <QWheelEvent>
#include <QWidget>

namespace zwil::bench {

// Sends one wheel event of `delta` eighths of a degree (120 is one step) to `viewport`'s centre.
inline void Wheel(QWidget* viewport, int delta) {
  const QPointF centre = QRectF(viewport->rect()).center();
  QWheelEvent event(centre, viewport->mapToGlobal(centre), QPoint(), QPoint(0, delta), Qt::NoButton,
                    Qt::NoModifier, Qt::NoScrollPhase, false);
  QCoreApplication::sendEvent(viewport, &event);
}

}  // namespace zwil::bench
