// The mouse cursor the whole program shows: the default one, or one of the busy cursors of the
// cursor stack, which is put over every window as Qt's override cursor.
#pragma once

#include "cursor_stack.h"

namespace zwil {

class ScreenCursor {
 public:
  ScreenCursor() = default;
  ScreenCursor(const ScreenCursor&) = delete;
  ScreenCursor& operator=(const ScreenCursor&) = delete;
  // Puts the default cursor back.
  ~ScreenCursor();

  CursorId Current() const { return current_; }
  void Set(CursorId cursor);

 private:
  CursorId current_ = crDefault;
  bool override_set_ = false;
};

}  // namespace zwil
