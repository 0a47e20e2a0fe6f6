/*
 * Keeps the two search settings in one section of an INI file that may hold other sections too.
 * Reading and rewriting both go line by line and track whether the current line lies in that
 * section; rewriting copies the lines it does not own unchanged. An unreadable file gives the
 * defaults. Writing builds the whole new text first, puts it in a temporary file and renames that
 * over the target, so the old file stays whole until the new one is complete.
 */
#include "search_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <vector>

#include "log_settings_file.h"

namespace zwil {
namespace {

constexpr std::string_view kSection = "Search";
constexpr std::string_view kSkipEmptyKey = "SkipEmptyFiles";
constexpr std::string_view kMinimumSizeKey = "MinimumSize";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The lines of `text`, each with its line ending.
std::vector<std::string_view> Lines(std::string_view text) {
  // "a\nb" gives "a\n" and "b"; an empty text gives no lines. The views point into the caller's
  // text, which must outlive them.
  std::vector<std::string_view> lines;
  while (!text.empty()) {
    const auto end = text.find('\n');
    const std::size_t length = end == std::string_view::npos ? text.size() : end + 1;
    lines.push_back(text.substr(0, length));
    text.remove_prefix(length);
  }
  return lines;
}

std::error_code LastError() {
  // Must run before another system call can change errno, so callers take the error before they
  // close or unlink.
  return {errno, std::generic_category()};
}

// The whole text of `file` into `text`; the system's error when it cannot be read.
std::error_code ReadWholeFile(const std::filesystem::path& file, std::string& text) {
  const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return LastError();
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd, buffer, sizeof buffer);
    // A signal interrupted the read before any data came, so it is tried again.
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      const std::error_code error = LastError();
      ::close(fd);
      return error;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return {};
}

}  // namespace

std::int64_t SearchSettings::SmallestSizeTaken() const {
  // With no minimum set, skipping empty files gives 1; a minimum of 500 gives 500 either way.
  return std::max<std::int64_t>(minimum_size, skip_empty_files ? 1 : 0);
}

SearchSettings ParseSearchSettings(std::string_view ini_text) {
  SearchSettings settings;
  // Left in place, the mark would become part of the first line, and a section header there could
  // be missed.
  if (ini_text.starts_with(kByteOrderMark)) ini_text.remove_prefix(kByteOrderMark.size());
  bool in_section = false;
  bool skip_seen = false;
  bool minimum_seen = false;
  for (const std::string_view text : Lines(ini_text)) {
    const IniLine line = ReadIniLine(text);
    if (line.kind == IniLine::Kind::Section) in_section = IniNameEquals(line.name, kSection);
    if (!in_section || line.kind != IniLine::Kind::Key) continue;
    // A key given twice counts with its first value, as for the logging settings.
    const auto value = ParseSettingInteger64(line.value);
    if (!skip_seen && IniNameEquals(line.name, kSkipEmptyKey)) {
      // Marked as seen even if the value is not a number: the default then stays, and a later
      // duplicate is still ignored.
      skip_seen = true;
      if (value) settings.skip_empty_files = *value != 0;
    } else if (!minimum_seen && IniNameEquals(line.name, kMinimumSizeKey)) {
      minimum_seen = true;
      if (value && *value >= 0) settings.minimum_size = *value;
    }
  }
  return settings;
}

std::string WithSearchSettings(std::string_view ini_text, const SearchSettings& settings) {
  // One CRLF anywhere makes the added lines end in CRLF; existing lines keep their own endings.
  const bool crlf = ini_text.find("\r\n") != std::string_view::npos;
  const std::string newline = crlf ? "\r\n" : "\n";
  const std::string keys =
      std::string(kSkipEmptyKey) + "=" + (settings.skip_empty_files ? "1" : "0") + newline +
      std::string(kMinimumSizeKey) + "=" + std::to_string(settings.minimum_size) + newline;
  std::string text;
  if (ini_text.starts_with(kByteOrderMark)) {
    text += kByteOrderMark;
    ini_text.remove_prefix(kByteOrderMark.size());
  }
  bool in_section = false;
  bool written = false;
  for (const std::string_view line_text : Lines(ini_text)) {
    const IniLine line = ReadIniLine(line_text);
    if (line.kind == IniLine::Kind::Section) in_section = IniNameEquals(line.name, kSection);
    // Old keys are dropped wherever the section occurs, even if it is repeated, so no stale first
    // value can win at the next reading.
    const bool old_key =
        in_section && line.kind == IniLine::Kind::Key &&
        (IniNameEquals(line.name, kSkipEmptyKey) || IniNameEquals(line.name, kMinimumSizeKey));
    if (old_key) continue;
    text += line_text;
    // The first line kept inside the section is its header, so the keys land directly below it:
    // "[Search]", then both keys, then the section's other lines.
    if (in_section && !written) {
      if (!line_text.ends_with('\n')) text += newline;
      text += keys;
      written = true;
    }
  }
  if (!written) {
    if (!text.empty() && !text.ends_with('\n')) text += newline;
    text += "[" + std::string(kSection) + "]" + newline + "; 1 leaves out empty files" + newline +
            "; files smaller than MinimumSize bytes are left out" + newline + keys;
  }
  return text;
}

SearchSettings ReadSearchSettingsFile(const std::filesystem::path& file) {
  std::string text;
  if (ReadWholeFile(file, text)) return SearchSettings{};  // as if nothing were set
  return ParseSearchSettings(text);
}

std::error_code WriteSearchSettingsFile(const std::filesystem::path& file,
                                        const SearchSettings& settings) {
  std::error_code error;
  // A link to the settings file stays a link: its target is replaced.
  std::filesystem::path target = file;
  if (std::filesystem::symlink_status(file, error).type() == std::filesystem::file_type::symlink) {
    // Renaming onto the link would replace the link itself. A link whose target does not exist
    // ends here with an error.
    target = std::filesystem::canonical(file, error);
    if (error) return error;
  }
  std::string old_text;
  error = ReadWholeFile(target, old_text);
  const bool exists = !error;
  // Only a missing file counts as empty text. Any other read error returns below, so a file that
  // could not be read is not overwritten.
  if (error == std::errc::no_such_file_or_directory) {
    std::filesystem::create_directories(target.parent_path(), error);
  }
  if (error) return error;
  struct stat old_status {};
  if (exists && ::stat(target.c_str(), &old_status) != 0) return LastError();
  const std::string text = WithSearchSettings(old_text, settings);

  // The temporary file lies beside the target because rename cannot cross file systems. mkstemp
  // fills in the X characters in place.
  std::string temporary = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return LastError();
  // The argument is evaluated before the body runs, so close and unlink cannot change the error
  // reported.
  const auto fail = [&](std::error_code code) {
    ::close(fd);
    ::unlink(temporary.c_str());
    return code;
  };
  // The new file keeps the old one's permissions.
  if (exists && ::fchmod(fd, old_status.st_mode & 07777) != 0) return fail(LastError());
  // A write may take only part of the text; the loop goes on from the bytes already written.
  for (std::size_t done = 0; done < text.size();) {
    const ssize_t written = ::write(fd, text.data() + done, text.size() - done);
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return fail(LastError());
    done += static_cast<std::size_t>(written);
  }
  // Flushed before the rename, so that a crash does not leave the settings' name on data that
  // never reached the disk.
  if (::fsync(fd) != 0) return fail(LastError());
  // fail is not used here, as it would close the descriptor a second time.
  if (::close(fd) != 0) {
    const std::error_code code = LastError();
    ::unlink(temporary.c_str());
    return code;
  }
  if (::rename(temporary.c_str(), target.c_str()) != 0) {
    const std::error_code code = LastError();
    ::unlink(temporary.c_str());
    return code;
  }
  return {};
}

std::optional<std::int64_t> ParseMinimumSizeText(std::string_view text) {
  // isspace is undefined for negative values, which a plain char from UTF-8 text can have.
  const auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
  while (!text.empty() && blank(text.front())) text.remove_prefix(1);
  while (!text.empty() && blank(text.back())) text.remove_suffix(1);
  // from_chars alone would accept "-5" and would stop quietly at the space in "1 024"; both are
  // refused here, while " 1024 " gives 1024.
  if (text.empty() ||
      !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
    return std::nullopt;
  }
  std::int64_t bytes = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), bytes);
  // A number too large for 64 bits, from 9223372036854775808 on, is refused rather than cut down.
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return bytes;
}

}  // namespace zwil
