#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <sstream>

#include "zwil_version.h"

namespace zwil::cli {
namespace {

std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream stream(list);
  std::string item;
  while (std::getline(stream, item, ',')) items.push_back(item);
  if (!list.empty() && list.back() == ',') items.emplace_back();
  return items;
}

// A number of bytes: digits, optionally followed by K, M or G (either case) for 1024, 1024^2
// or 1024^3. Nothing else: no sign, no spaces, no fraction. nullopt for anything else and for
// a number beyond what a signed 64-bit size holds.
std::optional<std::int64_t> ParseByteCount(const std::string& text) {
  std::uint64_t number = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (error != std::errc() || stop == text.data()) return std::nullopt;
  std::uint64_t unit = 1;
  if (stop != end) {
    if (stop + 1 != end) return std::nullopt;
    switch (*stop) {
      case 'K':
      case 'k':
        unit = std::uint64_t{1} << 10;
        break;
      case 'M':
      case 'm':
        unit = std::uint64_t{1} << 20;
        break;
      case 'G':
      case 'g':
        unit = std::uint64_t{1} << 30;
        break;
      default:
        return std::nullopt;
    }
  }
  constexpr auto kLargest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (number > kLargest / unit) return std::nullopt;
  return static_cast<std::int64_t>(number * unit);
}

}  // namespace

std::string UsageText() {
  return "usage: zwil-cli [--match name|size|content|bytes] [--details] [--summary]\n"
         "                [--json | --csv | --null] [--quiet] [--skip-empty] [--min-size N]\n"
         "                [--ext LIST | --exclude-ext LIST] DIR...\n"
         "\n"
         "Lists the files under DIR... that have duplicates, one group after another.\n"
         "  --match name     same name, ASCII letters compared without case (default)\n"
         "  --match size     same name and size\n"
         "  --match content  same name, size and contents\n"
         "  --match bytes    same size and contents, whatever the names; a file met under\n"
         "                   several names (hard links) is one member, under the first\n"
         "  --details        also print each file's size in bytes, modification time and\n"
         "                   number of names (hard links)\n"
         "  --ext LIST       only files with these extensions (comma-separated: txt,jpg)\n"
         "  --exclude-ext LIST  all files but those with these extensions\n"
         "  --skip-empty     leave out empty files (--min-size 1)\n"
         "  --min-size N     leave out files smaller than N bytes; N may end in K, M or G\n"
         "                   (1024, 1024^2, 1024^3)\n"
         "  --json           one JSON object a line per file: set (the number of the file's\n"
         "                   group, from 1), name, directory, size, modified, links (the\n"
         "                   file's number of names); size, modified and links are null\n"
         "                   when not read (--match name with none of --details,\n"
         "                   --skip-empty, --min-size, --summary). Bytes of a name or\n"
         "                   directory that are not UTF-8 are written as \\udc80-\\udcff,\n"
         "                   one per byte.\n"
         "  --csv            the same fields as CSV (RFC 4180: header row, CRLF line ends,\n"
         "                   fields quoted when they hold a comma, quote or line break)\n"
         "  --null, -0       each path as it is, followed by a NUL byte; an empty field (a\n"
         "                   lone NUL) between groups; not with --details\n"
         "  --quiet, -q      no progress line and no notes; errors and a cancel still said\n"
         "  --summary        at the end, on standard error: the sets, the files, and the\n"
         "                   bytes that keeping one file of each set would free (a file\n"
         "                   under several names counted once)\n"
         "  --help, -h       this text\n"
         "  --version        the versions of zwil-cli and of the engine library\n"
         "  --               ends the options: every later argument is a directory\n"
         "\n"
         "In the plain output and in messages a backslash is written as \\\\, tab, line feed\n"
         "and carriage return as \\t, \\n and \\r, other control characters as \\xHH.\n"
         "What the search could not look at is listed on standard error.\n"
         "\n"
         "Exit status: 0 done; 1 done, but places could not be searched or files could not\n"
         "be compared; 2 usage error; 3 the search could not start or the output could not\n"
         "be written; 130 cancelled with Ctrl-C.\n";
}

std::string VersionText() {
  return "zwil-cli (" ZWIL_PRODUCT_NAME ") " ZWIL_FILE_VERSION
         "\n"
         "zwilscan " ZWILSCAN_VERSION " (" ZWILSCAN_COMMENT ")\n";
}

std::optional<Options> ParseCommandLine(const std::vector<std::string>& arguments,
                                        std::string& error) {
  Options options;
  bool filterGiven = false;
  bool formGiven = false;
  bool optionsEnded = false;
  bool skipEmpty = false;
  std::int64_t minimumSize = 0;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      options.directories.push_back(argument);
      continue;
    }
    std::string name = argument;
    std::optional<std::string> value;
    if (const auto equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    const auto takeValue = [&]() -> std::optional<std::string> {
      if (value) return value;
      if (i + 1 < arguments.size()) return arguments[++i];
      error = "option " + name + " needs a value";
      return std::nullopt;
    };
    if (name == "--") {
      optionsEnded = true;
    } else if (name == "--help" || name == "-h") {
      options.help = true;
    } else if (name == "--version") {
      options.version = true;
    } else if (name == "--details") {
      options.details = true;
    } else if (name == "--quiet" || name == "-q") {
      options.quiet = true;
    } else if (name == "--summary") {
      options.summary = true;
    } else if (name == "--skip-empty") {
      skipEmpty = true;
    } else if (name == "--min-size") {
      const auto text = takeValue();
      if (!text) return std::nullopt;
      const auto bytes = ParseByteCount(*text);
      if (!bytes) {
        error = "--min-size takes a number of bytes, optionally with K, M or G: '" + *text + "'";
        return std::nullopt;
      }
      minimumSize = *bytes;
    } else if (name == "--json" || name == "--csv" || name == "--null" || name == "-0") {
      const OutputForm form = name == "--json"  ? OutputForm::Json
                              : name == "--csv" ? OutputForm::Csv
                                                : OutputForm::Null;
      if (formGiven && options.output != form) {
        error = "--json, --csv and --null are not given together";
        return std::nullopt;
      }
      formGiven = true;
      options.output = form;
    } else if (name == "--match") {
      const auto match = takeValue();
      if (!match) return std::nullopt;
      if (*match == "name") {
        options.match = Match::Name;
      } else if (*match == "size") {
        options.match = Match::Size;
      } else if (*match == "content") {
        options.match = Match::Content;
      } else if (*match == "bytes") {
        options.match = Match::Bytes;
      } else {
        error = "unknown criterion '" + *match + "' (name, size, content or bytes)";
        return std::nullopt;
      }
    } else if (name == "--ext" || name == "--exclude-ext") {
      if (filterGiven) {
        error = "--ext and --exclude-ext are given once, and not together";
        return std::nullopt;
      }
      const auto list = takeValue();
      if (!list) return std::nullopt;
      filterGiven = true;
      options.extensions = SplitList(*list);
      options.extensionType = name == "--ext" ? ZWIL_EXTENSIONS_ONLY : ZWIL_EXTENSIONS_EXCLUDE;
    } else {
      error = "unknown option " + name;
      return std::nullopt;
    }
  }
  options.minimumSize = std::max<std::int64_t>(minimumSize, skipEmpty ? 1 : 0);
  if (options.output == OutputForm::Null && options.details) {
    error = "--null prints paths only: --details is not given with it";
    return std::nullopt;
  }
  if (!options.help && !options.version && options.directories.empty()) {
    error = "no directory given";
    return std::nullopt;
  }
  return options;
}

}  // namespace zwil::cli
