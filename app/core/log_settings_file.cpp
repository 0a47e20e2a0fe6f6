/*
 * Turns the text of an INI file into a LogSettings value, with the defaults standing in for
 * whatever is missing or unreadable. ReadLogSettingsFile loads the whole file and hands it to
 * ParseLogSettings, which cuts it into lines, lets ReadIniLine classify each one and gives the
 * values of known keys to ParseSettingInteger. The name and value in an IniLine are views into
 * that text, so they are good only while the loaded string lives.
 */
#include "log_settings_file.h"

#include <charconv>
#include <fstream>
#include <iterator>
#include <limits>
#include <string>
#include <system_error>

#include "platform/user_session.h"

namespace zwil {
namespace {

constexpr std::string_view kBlanks = " \t\r\n\f\v";

std::string_view Trim(std::string_view text) {
  const auto first = text.find_first_not_of(kBlanks);
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(kBlanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

std::filesystem::path LogSettingsFilePath() {
  return platform::ConfigHomeDirectory() / "Kelvory" / "Zwil" / "TS.ini";
}

bool IniNameEquals(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded, so the match does not depend on the locale and bytes outside ASCII
    // must be equal.
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

IniLine ReadIniLine(std::string_view line) {
  line = Trim(line);
  if (line.empty() || line.front() == ';' || line.front() == '#') return {};
  if (line.front() == '[') {
    // A header without its bracket still ends the section before it, and names none.
    const auto close = line.find(']');
    if (close == std::string_view::npos) return {IniLine::Kind::Section, {}, {}};
    // In "[Log]" the bracket is found at 4, so 3 characters are taken from position 1; text after
    // the bracket is ignored.
    return {IniLine::Kind::Section, Trim(line.substr(1, close - 1)), {}};
  }
  const auto equals = line.find('=');
  if (equals == std::string_view::npos) return {};
  // Blanks right after the equals sign stay in the value; ParseSettingInteger64 trims them.
  return {IniLine::Kind::Key, Trim(line.substr(0, equals)), line.substr(equals + 1)};
}

std::optional<std::int32_t> ParseSettingInteger(std::string_view text) {
  const auto value = ParseSettingInteger64(text);
  if (!value || *value < std::numeric_limits<std::int32_t>::min() ||
      *value > std::numeric_limits<std::int32_t>::max()) {
    return std::nullopt;
  }
  return static_cast<std::int32_t>(*value);
}

std::optional<std::int64_t> ParseSettingInteger64(std::string_view text) {
  text = Trim(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int base = 10;
  if (text.starts_with('$')) {
    base = 16;
    text.remove_prefix(1);
  } else if (text.starts_with("0x") || text.starts_with("0X")) {
    base = 16;
    text.remove_prefix(2);
  }
  // from_chars would accept its own sign; only plain digits may follow here.
  if (text.empty() || text.front() == '-' || text.front() == '+') return std::nullopt;
  // Read unsigned, because the magnitude of the lowest value, 9223372036854775808, does not fit a
  // signed 64-bit integer.
  std::uint64_t magnitude = 0;
  const auto [end, error] =
      std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
  // from_chars stops at the first character that is no digit of the base, so the end check is what
  // refuses "12abc".
  if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  constexpr auto kMax = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (magnitude > kMax + (negative ? 1 : 0)) return std::nullopt;
  // The lowest value's magnitude is one more than the highest's: negate it in unsigned form.
  return negative ? static_cast<std::int64_t>(0 - magnitude) : static_cast<std::int64_t>(magnitude);
}

LogSettings ParseLogSettings(std::string_view ini_text) {
  LogSettings settings;
  struct Key {
    std::string_view name;
    std::int32_t LogSettings::*field;
    bool seen;
  };
  Key keys[] = {
      {"Level", &LogSettings::Level, false},
      {"Enable", &LogSettings::Enable, false},
      {"DebugMessage", &LogSettings::DebugMessage, false},
      {"Flush", &LogSettings::Flush, false},
      {"Date", &LogSettings::Date, false},
  };
  // A UTF-8 byte order mark left in place would stick to the first line and hide a section header
  // there.
  if (ini_text.starts_with("\xEF\xBB\xBF")) ini_text.remove_prefix(3);
  bool in_log_section = false;
  while (!ini_text.empty()) {
    const auto end = ini_text.find('\n');
    const IniLine line = ReadIniLine(ini_text.substr(0, end));
    // A last line without a newline gives npos, and npos + 1 would wrap to 0: nothing would be
    // removed and the loop would never end.
    ini_text.remove_prefix(end == std::string_view::npos ? ini_text.size() : end + 1);
    if (line.kind == IniLine::Kind::Section) {
      in_log_section = IniNameEquals(line.name, "Log");
      continue;
    }
    if (!in_log_section || line.kind != IniLine::Kind::Key) continue;
    for (auto& key : keys) {
      // A key given twice counts with its first value, as a settings store holds one value.
      if (key.seen || !IniNameEquals(line.name, key.name)) continue;
      // Set before the value is parsed, so a bad first value still shuts out a later one:
      // "Level=x" followed by "Level=3" leaves the default.
      key.seen = true;
      if (auto value = ParseSettingInteger(line.value)) settings.*key.field = *value;
    }
  }
  return settings;
}

LogSettings ReadLogSettingsFile(const std::filesystem::path& file) {
  std::error_code error;
  const auto type = std::filesystem::status(file, error).type();
  if (type == std::filesystem::file_type::not_found) {
    // A failure here or in creating the file goes unreported; the caller gets the defaults either
    // way.
    std::filesystem::create_directories(file.parent_path(), error);
    // Opening for appending creates the file without touching one that appeared meanwhile.
    std::ofstream create(file, std::ios::app);
    return LogSettings{};
  }
  // This also catches a failed status call, whose type is not regular, and keeps directories and
  // pipes from being opened.
  if (type != std::filesystem::file_type::regular) return LogSettings{};
  try {
    std::ifstream in(file, std::ios::binary);
    if (!in) return LogSettings{};
    const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    return ParseLogSettings(text);
  } catch (const std::exception&) {
    return LogSettings{};  // a read error: as if nothing were set
  }
}

}  // namespace zwil
