// The stack of busy cursors: each push saves the cursor that was on screen, each pop puts the
// saved one back. It holds at most eleven saved cursors; a push beyond that is ignored whole.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

namespace zwil {

// Cursor identifiers, numbered as the classic toolkit numbers its screen cursors.
using CursorId = std::int16_t;
inline constexpr CursorId crDefault = 0;      // each control shows its own cursor
inline constexpr CursorId crHourGlass = -11;  // the hourglass
inline constexpr CursorId crAppStart = -19;   // the arrow with a small hourglass

class CursorStack {
 public:
  static constexpr int kCapacity = 11;

  // Forgets every saved cursor.
  void Reset() { count_ = 0; }

  // Saves `current`, the cursor on screen before a push. False when the stack is full: then
  // nothing is saved and the caller leaves the screen cursor as it is.
  bool Push(CursorId current) {
    if (count_ >= kCapacity) return false;
    saved_[static_cast<std::size_t>(count_++)] = current;
    return true;
  }

  // The cursor saved by the last pending push, or nothing when none is pending.
  std::optional<CursorId> Pop() {
    if (count_ <= 0) return std::nullopt;
    return saved_[static_cast<std::size_t>(--count_)];
  }

  int Count() const { return count_; }

 private:
  std::array<CursorId, kCapacity> saved_{};
  int count_ = 0;
};

}  // namespace zwil
