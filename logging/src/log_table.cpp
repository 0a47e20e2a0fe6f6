/*
 * Keeps opened logs in a vector that only grows, so a handle stays valid once given.
 */
#include "log_table.h"

#include <utility>

namespace scrivo {

std::uint32_t LogTable::Add(std::unique_ptr<Log> log) {
  if (log == nullptr) return 0;
  const std::lock_guard<std::mutex> lock(mutex_);
  if (logs_.size() >= kCapacity) return 0;
  logs_.push_back(std::move(log));
  // The size after adding is the handle: the first log gets 1, leaving 0 to mean failure.
  return static_cast<std::uint32_t>(logs_.size());
}

bool LogTable::Write(std::uint32_t handle, std::int32_t level, std::string_view text) {
  const std::lock_guard<std::mutex> lock(mutex_);
  if (handle == 0 || handle > logs_.size()) return false;
  return logs_[handle - 1]->Write(level, text);
}

LogTable& ProcessLogs() {
  static LogTable* const table = new LogTable;
  return *table;
}

}  // namespace scrivo
