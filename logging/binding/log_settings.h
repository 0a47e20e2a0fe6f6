// The program's logging settings, as read from its settings file ([Log] section).
#pragma once

#include <cstdint>

namespace zwil {

struct LogSettings {
  std::int32_t Level = 0;         // lines below this level are not written
  std::int32_t Enable = 0;        // nonzero turns the log on
  std::int32_t DebugMessage = 0;  // nonzero also writes each line to standard error
  std::int32_t Flush = 0;         // nonzero makes each line durable on disk at once
  std::int32_t Date = 1;          // nonzero puts a time stamp in front of each line
};

}  // namespace zwil
