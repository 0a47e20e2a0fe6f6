// The logs opened in this process, reached by handle: handle N is the N-th log opened. One lock
// serialises opening and writing, so lines from several threads never mix.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "log.h"

namespace scrivo {

class LogTable {
 public:
  static constexpr std::size_t kCapacity = 64;

  // Takes `log` and returns its handle; 0 when the table is full.
  std::uint32_t Add(std::unique_ptr<Log> log);

  // Writes through the log of `handle`. False for a zero or unknown handle, or a failed write.
  bool Write(std::uint32_t handle, std::int32_t level, std::string_view text);

 private:
  std::mutex mutex_;
  std::vector<std::unique_ptr<Log>> logs_;
};

// The process's table. It is never destroyed: a log stays usable until the very end of the
// process, even from code that runs during exit.
LogTable& ProcessLogs();

}  // namespace scrivo
