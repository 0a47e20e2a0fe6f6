// The arguments of zwil-cli.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "copy_action.h"
#include "keep_rule.h"
#include "zwilscan.h"

namespace zwil::cli {

// The engine's criteria.
enum class Match {
  Name = ZWIL_MATCH_NAME,
  Size = ZWIL_MATCH_SIZE,
  Content = ZWIL_MATCH_CONTENT,
  Bytes = ZWIL_MATCH_BYTES,
};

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
  // ZWIL_EXTENSIONS_ALL without extensions; ZWIL_EXTENSIONS_ONLY or _EXCLUDE with them.
  std::int32_t extensionType = ZWIL_EXTENSIONS_ALL;
  std::vector<std::string> directories;
  OutputForm output = OutputForm::Plain;
  bool quiet = false;  // no progress line and no notes on standard error, only errors
  // Files smaller than this many bytes are not taken: the larger of --min-size and
  // --skip-empty (1); 0 takes every file.
  std::int64_t minimumSize = 0;
  bool summary = false;  // the sets, files and space they hold, on standard error at the end
  CopyAction action = CopyAction::None;  // done to the copies of every proved set
  KeepRule keep;                         // which file of a set stays
  bool dryRun = false;                   // list the files the action would take, change nothing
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
