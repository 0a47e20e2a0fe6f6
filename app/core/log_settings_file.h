// Reading the logging settings from the program's settings file, an INI file whose [Log]
// section holds the integer values Level, Enable, DebugMessage, Flush and Date.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string_view>

#include "log_settings.h"

namespace zwil {

// The settings file: <config home>/Kelvory/Zwil/TS.ini.
std::filesystem::path LogSettingsFilePath();

// The integer that a setting's text holds: optional blanks around an optional sign and decimal
// digits, or hexadecimal digits after "$" or "0x"; nothing when the text is anything else or
// the value does not fit 32 bits.
std::optional<std::int32_t> ParseSettingInteger(std::string_view text);
// The same for values of 64 bits.
std::optional<std::int64_t> ParseSettingInteger64(std::string_view text);

// One line of an INI text, blanks trimmed: a section header gives the section's name, a key
// line its key and value; blank lines, comments (";" or "#" first) and anything else are Other.
struct IniLine {
  enum class Kind { Other, Section, Key };
  Kind kind = Kind::Other;
  std::string_view name;
  std::string_view value;
};
IniLine ReadIniLine(std::string_view line);
// Section and key names are matched without regard to ASCII case.
bool IniNameEquals(std::string_view a, std::string_view b);

// The settings in the [Log] section of an INI text. Section and key names are matched without
// regard to ASCII case; a missing section or key, or a value that is not an integer, gives the
// setting's default.
LogSettings ParseLogSettings(std::string_view ini_text);

// Reads `file`. A file that does not exist is created empty (with its directories), and a file
// that cannot be read gives the defaults; the file is never written otherwise.
LogSettings ReadLogSettingsFile(const std::filesystem::path& file);

}  // namespace zwil
