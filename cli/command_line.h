// The arguments of zwil-cli.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zwil::cli {

enum class Match { Name = 0, Size = 1, Content = 2 };

// How the groups are printed.
enum class OutputForm {
  Plain,  // one escaped path a line, a blank line between groups
  Json,   // one JSON object a line per file
  Csv,    // a header, then one RFC 4180 row per file
  Null,   // each path as it is, followed by a NUL byte; a lone NUL between groups
};

struct Options {
  Match match = Match::Name;
  bool details = false;
  std::vector<std::string> extensions;  // empty: no filter
  std::int32_t extensionType = 0;       // 0 none, 1 only these, 2 all but these
  std::vector<std::string> directories;
  OutputForm output = OutputForm::Plain;
  bool quiet = false;  // no progress line and no notes on standard error, only errors
  bool help = false;
  bool version = false;
};

// Parses argv; nullopt with `error` set when the arguments are not usable.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& arguments,
                                        std::string& error);

// The usage text.
std::string UsageText();

// The --version text: the program's version and that of the engine library it was built with.
std::string VersionText();

}  // namespace zwil::cli
