// One opened log: its settings and, when it is enabled, its file.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "rotating_file.h"

namespace scrivo {

struct LogOptions {
  std::int32_t Level = 0;            // lines below this level are skipped
  bool Enabled = false;              // false: nothing is written anywhere
  bool EchoToStandardError = false;  // each line also goes to standard error
  bool SyncEachLine = false;         // each line is made durable on disk before Write returns
  bool TimeStamp = true;             // each line starts with the local time
};

// Where a log named `name` lives: `directory` when it is not empty, else <state home>/<name>.
// Empty when neither is known.
std::string LogDirectory(std::string_view name, std::string_view directory);

// Whether `name` can name a log file and its directory: a non-empty single path component
// other than "." and "..".
bool IsUsableLogName(std::string_view name);

// The size bound of a log file: SCRIVO_MAX_BYTES from the environment when it holds a positive
// decimal number, else the library's default.
std::uint64_t MaxLogBytes();

class Log {
 public:
  // `file` may be null (logging off, or the file could not be opened).
  Log(const LogOptions& options, std::unique_ptr<RotatingFile> file);

  // Writes `text` as one line when the log is enabled and `level` is at least the log's level.
  // True when the line was written or skipped on purpose.
  bool Write(std::int32_t level, std::string_view text);

 private:
  std::string MakeLine(std::string_view text) const;

  LogOptions options_;
  std::unique_ptr<RotatingFile> file_;
};

// Opens the log named `name` (see LogDirectory) with `options`. An enabled log makes its
// directory and file; a disabled one touches nothing.
std::unique_ptr<Log> OpenLog(const LogOptions& options, std::string_view name,
                             std::string_view directory);

}  // namespace scrivo
