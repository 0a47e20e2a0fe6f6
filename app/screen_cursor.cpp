/*
 * Keeps at most one entry on Qt's override cursor stack: the first busy cursor pushes it, later
 * ones replace it, and crDefault pops it.
 */
#include "screen_cursor.h"

#include <QCursor>
#include <QGuiApplication>

namespace zwil {
namespace {

Qt::CursorShape CursorShapeOf(CursorId cursor) {
  switch (cursor) {
    case crHourGlass:
      return Qt::WaitCursor;
    case crAppStart:
      return Qt::BusyCursor;
    default:
      return Qt::ArrowCursor;
  }
}

}  // namespace

ScreenCursor::~ScreenCursor() {
  Set(crDefault);
}

void ScreenCursor::Set(CursorId cursor) {
  current_ = cursor;
  if (cursor == crDefault) {
    // Restoring pops one entry, so a second crDefault in a row must not reach it.
    if (override_set_) QGuiApplication::restoreOverrideCursor();
    override_set_ = false;
    return;
  }
  const QCursor shape(CursorShapeOf(cursor));
  if (override_set_) {
    QGuiApplication::changeOverrideCursor(shape);
  } else {
    QGuiApplication::setOverrideCursor(shape);
    override_set_ = true;
  }
}

}  // namespace zwil
