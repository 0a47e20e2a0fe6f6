/*
 * Passes each diagnostic to the installed sink, or to standard error when there is none. The sink
 * is shared by all threads, and sinkMutex guards reading and replacing it.
 */
#include "debug_output.h"

#include <unistd.h>

#include <cstdlib>
#include <mutex>
#include <string>

namespace zwil {
namespace {

std::mutex sinkMutex;
std::function<void(std::string_view)>& Sink() {
  static std::function<void(std::string_view)> sink;
  return sink;
}

void WriteToStandardError(std::string_view message) {
  // The environment is read once, at the first message that gets here; later changes have no
  // effect.
  static const bool enabled = [] {
    const char* flag = std::getenv("ZWILSCAN_DEBUG");
    return flag != nullptr && flag[0] != '\0';
  }();
  if (!enabled) return;
  std::string line(message);
  while (!line.empty() && line.back() == '\n') line.pop_back();
  line += '\n';
  // One write per message, so lines from several threads do not interleave.
  [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
}

}  // namespace

void DebugOutput(std::string_view message) {
  // Calling a copy outside the lock lets a sink call DebugOutput or SetDebugSink itself without
  // deadlock.
  std::function<void(std::string_view)> sink;
  {
    std::lock_guard lock(sinkMutex);
    sink = Sink();
  }
  if (sink) {
    sink(message);
  } else {
    WriteToStandardError(message);
  }
}

void SetDebugSink(std::function<void(std::string_view)> sink) {
  std::lock_guard lock(sinkMutex);
  Sink() = std::move(sink);
}

}  // namespace zwil
