/*
 * Opens logs and turns each text into a finished line. OpenLog settles the directory and file and
 * always returns a Log, with a null file when logging is off or opening failed. Write then filters
 * by level, builds the line once, and sends the same bytes to the file and, if asked, to standard
 * error.
 */
#include "log.h"

#include <charconv>
#include <utility>

#include "line_format.h"
#include "platform/system.h"
#include "scrivo.h"

namespace scrivo {

std::string LogDirectory(std::string_view name, std::string_view directory) {
  if (!directory.empty()) return std::string(directory);
  std::string base = platform::StateHomeDirectory();
  if (base.empty()) return {};
  if (base.back() != '/') base += '/';
  return base.append(name);
}

bool IsUsableLogName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

std::uint64_t MaxLogBytes() {
  const auto text = platform::EnvironmentValue("SCRIVO_MAX_BYTES");
  if (text) {
    std::uint64_t value = 0;
    const char* end = text->data() + text->size();
    const auto [stop, error] = std::from_chars(text->data(), end, value);
    // The whole value must be digits: "512k" stops at the k and gets the default, as do zero and a
    // number too large for 64 bits.
    if (error == std::errc() && stop == end && value > 0) return value;
  }
  return SCRIVO_MAX_BYTES_DEFAULT;
}

Log::Log(const LogOptions& options, std::unique_ptr<RotatingFile> file)
    : options_(options), file_(std::move(file)) {}

bool Log::Write(std::int32_t level, std::string_view text) {
  // A filtered line counts as success, so callers see false only for a line that should have been
  // written.
  if (!options_.Enabled || level < options_.Level) return true;
  const std::string line = MakeLine(text);
  const bool written = file_ != nullptr && file_->Append(line, options_.SyncEachLine);
  // Runs even after a failed append, so the line can still be seen.
  if (options_.EchoToStandardError) platform::WriteToStandardError(line);
  return written;
}

std::string Log::MakeLine(std::string_view text) const {
  std::string line;
  // The extra 32 bytes cover the stamp, its space and the newline, 25 in all; escapes may still
  // make the string grow.
  line.reserve(text.size() + 32);
  platform::LocalTime now;
  // When the clock cannot be read, the line is written without a stamp.
  if (options_.TimeStamp && platform::LocalTimeNow(now)) {
    AppendTimestamp(line, now);
    line += ' ';
  }
  AppendEscaped(
      line, text,
      platform::LocaleIsShiftJis() ? TextEncoding::kShiftJis : TextEncoding::kAsciiCompatible);
  line += '\n';
  return line;
}

std::unique_ptr<Log> OpenLog(const LogOptions& options, std::string_view name,
                             std::string_view directory) {
  std::unique_ptr<RotatingFile> file;
  if (options.Enabled) {
    const std::string where = LogDirectory(name, directory);
    if (!where.empty() && platform::MakeDirectories(where)) {
      std::string path = where;
      if (path.back() != '/') path += '/';
      path.append(name).append(".log");
      file =
          std::make_unique<RotatingFile>(std::move(path), MaxLogBytes(), SCRIVO_KEPT_GENERATIONS);
      if (!file->Open()) file.reset();
    }
  }
  return std::make_unique<Log>(options, std::move(file));
}

}  // namespace scrivo
