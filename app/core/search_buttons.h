// Which of the two search buttons, "実行" and "キャンセル", may be used in which state.
#pragma once

namespace zwil {

struct SearchButtonStates {
  bool execute_enabled = false;
  bool cancel_enabled = false;
  friend bool operator==(const SearchButtonStates&, const SearchButtonStates&) = default;
};

// While a search runs only cancelling is possible; otherwise a search can start once a
// directory is listed.
constexpr SearchButtonStates SearchButtonStatesFor(bool search_running, int directory_count) {
  if (search_running) return {.execute_enabled = false, .cancel_enabled = true};
  return {.execute_enabled = directory_count > 0, .cancel_enabled = false};
}

}  // namespace zwil
