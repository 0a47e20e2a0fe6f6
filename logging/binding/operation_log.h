// The program's operation log, written through libscrivo.
#pragma once

#include <cstdint>
#include <string_view>

#include "log_settings.h"

namespace zwil {

class OperationLog {
 public:
  // Levels of the program's lines.
  static constexpr int kOperationLine = 2;  // a menu item or button the user chose
  static constexpr int kMessageLine = 3;    // a message shown, and the button that closed it

  // Opens the log "Zwil" in its default place with `settings`. Call once, before any Write.
  void Init(const LogSettings& settings);

  // Writes `text` as one line at `level`. Does nothing before Init or when logging is off.
  void Write(int level, std::string_view text) const { WriteTo(logHandle_, level, text); }

  // Writes `text` as one line at `level` to the log that `handle` names, the handle of an
  // opened OperationLog; a handle of 0 writes nothing.
  static void WriteTo(std::uint32_t handle, int level, std::string_view text);

  // The handle the library gave; 0 until Init.
  std::uint32_t LogHandle() const { return logHandle_; }

 private:
  std::uint32_t logHandle_ = 0;
};

}  // namespace zwil
