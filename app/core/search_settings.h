// Which files a search takes by their size, as the user chose it: the settings file's [Search]
// section with SkipEmptyFiles (1 leaves out empty files) and MinimumSize (files smaller than this
// many bytes are left out). The section sits beside the logging settings in the same file;
// writing it changes no other line there.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

namespace zwil {

struct SearchSettings {
  bool skip_empty_files = false;  // empty files stay in by default
  std::int64_t minimum_size = 0;  // bytes; 0 takes every size

  // The smallest size a search takes: at least 1 when empty files are skipped.
  std::int64_t SmallestSizeTaken() const;
  bool operator==(const SearchSettings&) const = default;
};

// The settings in the [Search] section of an INI text. Names are matched as in the [Log]
// section; a missing key, or a value that is not a fitting integer, gives the default.
SearchSettings ParseSearchSettings(std::string_view ini_text);

// `ini_text` with the [Search] section's two keys set to `settings`, written right after the
// section's header (a section is added at the end when there is none); the keys' earlier lines
// go, and every other line stays as it was.
std::string WithSearchSettings(std::string_view ini_text, const SearchSettings& settings);

// Reads `file`; a file that is missing or cannot be read gives the defaults. Never writes.
SearchSettings ReadSearchSettingsFile(const std::filesystem::path& file);

// Stores `settings` in `file` (created with its directories when missing) by replacing it whole
// with its new text, so that a failure leaves the old file as it was. A file that exists but
// cannot be read is left alone: the error is returned.
std::error_code WriteSearchSettingsFile(const std::filesystem::path& file,
                                        const SearchSettings& settings);

// The minimum size as the user types it: a whole number of bytes, 0 or more, blanks around it
// allowed. Nothing for anything else.
std::optional<std::int64_t> ParseMinimumSizeText(std::string_view text);

}  // namespace zwil
