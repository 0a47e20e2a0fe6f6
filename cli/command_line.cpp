/*
 * Turns the arguments of zwil-cli into an Options value, or into nullopt and an error text.
 * ParseCommandLine walks the arguments once from left to right and fills Options as it goes;
 * SplitList, ParseByteCount and ActionNamed translate single words for it. Rules that tie options
 * of different kinds together are checked after the loop, partly by ActionOptionsFit, so the order
 * in which they are typed does not matter. UsageText and VersionText build their strings from
 * constants alone and need no parsed state.
 */
#include "command_line.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <sstream>

#include "zwil_version.h"

namespace zwil::cli {
namespace {

// Splits at commas and keeps empty items, so "a,,b" gives "a", "" and "b". Items are not trimmed:
// "txt, jpg" gives "txt" and " jpg". An empty list gives no items at all.
std::vector<std::string> SplitList(const std::string& list) {
  std::vector<std::string> items;
  std::stringstream stream(list);
  std::string item;
  while (std::getline(stream, item, ',')) items.push_back(item);
  // std::getline reports no item after a final comma, since the stream is then at its end. This
  // adds it, so "txt," gives "txt" and "", in the same way as an empty item in the middle is kept.
  if (!list.empty() && list.back() == ',') items.emplace_back();
  return items;
}

// A number of bytes: digits, optionally followed by K, M or G (either case) for 1024, 1024^2
// or 1024^3. Nothing else: no sign, no spaces, no fraction. nullopt for anything else and for
// a number beyond what a signed 64-bit size holds.
std::optional<std::int64_t> ParseByteCount(const std::string& text) {
  std::uint64_t number = 0;
  const char* const end = text.data() + text.size();
  // For an unsigned type from_chars takes neither a sign nor leading spaces, which is how "-1",
  // "+1" and " 1" are refused. An empty text fails here too, and digits too large for 64 bits come
  // back as an error instead of wrapping round.
  const auto [stop, error] = std::from_chars(text.data(), end, number);
  if (error != std::errc() || stop == text.data()) return std::nullopt;
  std::uint64_t unit = 1;
  if (stop != end) {
    // At most one character may follow the digits: "10K" passes, "10KB" and "1.5M" do not.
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
  // Dividing the limit avoids a product that could wrap round in 64 bits. With G the limit is
  // 8589934591: that number times 1024^3 still fits a signed 64-bit size, while 8589934592G would
  // be 2^63, one too many.
  if (number > kLargest / unit) return std::nullopt;
  return static_cast<std::int64_t>(number * unit);
}

// Compares with the texts of ActionOption, so the spelling of the action options is kept in one
// place. None doubles as "not an action option", which lets the parser go on to its other names.
// An action added to the enum must be added to this list as well, or its option stays unknown.
CopyAction ActionNamed(const std::string& option) {
  for (const CopyAction action :
       {CopyAction::Delete, CopyAction::Trash, CopyAction::Link, CopyAction::Reflink}) {
    if (option == ActionOption(action)) return action;
  }
  return CopyAction::None;
}

// An action, its keep rule and the dry run go together, and only with a criterion that proves
// the copies byte for byte.
bool ActionOptionsFit(const Options& options, bool keepGiven, std::string& error) {
  // Without an action there is nothing to rehearse and no file to keep, so --dry-run and --keep
  // are refused instead of being ignored. When both are given, the message names --dry-run.
  if (options.action == CopyAction::None) {
    if (options.dryRun || keepGiven) {
      error = std::string(options.dryRun ? "--dry-run" : "--keep") +
              " goes with an action: --delete, --trash, --link or --reflink";
      return false;
    }
    return true;
  }
  const std::string action = ActionOption(options.action);
  // The default criterion is Match::Name, so "--delete DIR" alone ends here: the user has to ask
  // for content or bytes explicitly before any file can be acted on.
  if (options.match != Match::Content && options.match != Match::Bytes) {
    error = action + " acts only on copies proved byte for byte (--match content or bytes): " +
            "files of one name may differ";
    return false;
  }
  // A real action prints a report of what was done to each file, which has a plain and a JSON form
  // only. CSV, NUL-separated paths and details belong to the file listing, which is written in a
  // dry run: "--match bytes --delete --csv" is refused, and the same with --dry-run is accepted.
  if (!options.dryRun && (options.output == OutputForm::Csv ||
                          options.output == OutputForm::Null || options.details)) {
    error = "--csv, --null and --details shape the list of a dry run: with " + action +
            " they need --dry-run";
    return false;
  }
  return true;
}

}  // namespace

std::string UsageText() {
  return "usage: zwil-cli [--match name|size|content|bytes] [--details] [--summary]\n"
         "                [--json | --csv | --null] [--quiet] [--skip-empty] [--min-size N]\n"
         "                [--ext LIST | --exclude-ext LIST] DIR...\n"
         "       zwil-cli --match content|bytes --delete|--trash|--link|--reflink\n"
         "                [--keep RULE] [--dry-run] [other options] DIR...\n"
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
         "Acting on the copies (--match content or bytes; one file of each set stays):\n"
         "  --delete         delete the other files of each set\n"
         "  --trash          move them to the desktop's trash\n"
         "  --link           replace each with a hard link to the kept file\n"
         "  --reflink        let each share the kept file's blocks (btrfs, XFS)\n"
         "  --keep RULE      the file that stays: first (listed first, the default),\n"
         "                   newest or oldest (last write time), shortest (path), or\n"
         "                   under=DIR (every file below DIR stays; a set with no file\n"
         "                   there is left alone); ties go to the file listed first\n"
         "  --dry-run        list the files the action would take, in the form chosen\n"
         "                   (plain, --json, --csv, --null), and change nothing\n"
         "Just before a file is touched, it and the kept file are checked to be the files\n"
         "the search proved: one that changed is left as it is. A link is made under a new\n"
         "name and renamed over the copy, never across file systems and never as a\n"
         "symbolic link; blocks are shared by the kernel, which compares the bytes first;\n"
         "a name of the kept file (a hard link) is left alone. Each file acted on gets a\n"
         "line (path, tab, what was done, or tab, what was not and why; --json: an object\n"
         "with set, path, kept, result, reason); a summary follows on standard error.\n"
         "\n"
         "In the plain output and in messages a backslash is written as \\\\, tab, line feed\n"
         "and carriage return as \\t, \\n and \\r, other control characters as \\xHH.\n"
         "What the search could not look at is listed on standard error.\n"
         "\n"
         "Exit status: 0 done; 1 done, but places could not be searched or files could not\n"
         "be compared, or an action was refused for some files; 2 usage error; 3 the search\n"
         "could not start or the output could not be written (no file is acted on after\n"
         "that); 130 cancelled with Ctrl-C (the file being acted on is finished first).\n";
}

// The version macros must expand to string literals, since they are joined to their neighbours at
// compile time.
std::string VersionText() {
  return "zwil-cli (" ZWIL_PRODUCT_NAME ") " ZWIL_FILE_VERSION
         "\n"
         "zwilscan " ZWILSCAN_VERSION " (" ZWILSCAN_COMMENT ")\n";
}

// Stops at the first error. A repeated --match, --min-size or --keep replaces the earlier value,
// whereas contradictory formats or actions and a second extension list are refused. The options
// are returned only when every check has passed, so a caller never sees a half-filled value.
std::optional<Options> ParseCommandLine(const std::vector<std::string>& arguments,
                                        std::string& error) {
  Options options;
  bool filterGiven = false;
  bool formGiven = false;
  bool optionsEnded = false;
  bool skipEmpty = false;
  std::int64_t minimumSize = 0;
  bool keepGiven = false;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // A lone "-" and an empty argument count as directories, and so does everything after "--",
    // which is how a directory named "-x" can be given.
    if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
      options.directories.push_back(argument);
      continue;
    }
    std::string name = argument;
    std::optional<std::string> value;
    // Only the first equals sign separates name and value, so "--keep=under=/a=b" gives the name
    // "--keep" and the value "under=/a=b". A value may be empty, which differs from no value:
    // "--ext=" does not reach for the next argument.
    if (const auto equals = argument.find('='); equals != std::string::npos) {
      name = argument.substr(0, equals);
      value = argument.substr(equals + 1);
    }
    // Fetches the value of the current option, from behind the equals sign if there is one, else
    // from the next argument, whatever that looks like. It captures i by reference and moves it
    // on, so the loop does not read the value again as a directory: for "--min-size 10K DIR" i
    // goes from 0 to 1 and the loop continues with DIR. Call it at most once per option, or it
    // would swallow another argument.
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
      // Only noted here and merged with --min-size after the loop, so neither option can undo the
      // other.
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
      // Repeating one format is harmless, and "-0 --null" counts as that. formGiven is needed
      // because options.output starts as Plain: without it the first --json would already look
      // like a conflict.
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
    } else if (const CopyAction action = ActionNamed(name); action != CopyAction::None) {
      // CopyAction::None already means that no action was given, so no separate flag is needed.
      // "--delete --delete" passes, "--delete --link" does not.
      if (options.action != CopyAction::None && options.action != action) {
        error = "--delete, --trash, --link and --reflink are not given together";
        return std::nullopt;
      }
      options.action = action;
    } else if (name == "--keep") {
      const auto rule = takeValue();
      if (!rule) return std::nullopt;
      const auto keep = ParseKeepRule(*rule, error);
      if (!keep) return std::nullopt;
      options.keep = *keep;
      // Remembered apart from the rule itself, because an explicit "--keep first" may look just
      // like the default, and ActionOptionsFit must still refuse it without an action.
      keepGiven = true;
    } else if (name == "--dry-run") {
      options.dryRun = true;
    } else if (name == "--ext" || name == "--exclude-ext") {
      // Options holds one list and one type, so a second filter would silently replace the first.
      // Even "--ext txt --ext jpg" is refused; the way to write it is "--ext txt,jpg".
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
      // The message holds the name without its value: "--foo=bar" is reported as "--foo". Short
      // options cannot be bundled, so "-qh" ends here too.
      error = "unknown option " + name;
      return std::nullopt;
    }
  }
  // The stricter of the two wins: --skip-empty with --min-size 10K gives 10240, with --min-size 0
  // it gives 1, and with neither option the limit is 0.
  options.minimumSize = std::max<std::int64_t>(minimumSize, skipEmpty ? 1 : 0);
  // Checked after the loop so that "--details --null" and "--null --details" fail alike. It holds
  // for a dry run as well, which ActionOptionsFit would let through.
  if (options.output == OutputForm::Null && options.details) {
    error = "--null prints paths only: --details is not given with it";
    return std::nullopt;
  }
  if (!ActionOptionsFit(options, keepGiven, error)) return std::nullopt;
  if (!options.help && !options.version && options.directories.empty()) {
    error = "no directory given";
    return std::nullopt;
  }
  return options;
}

}  // namespace zwil::cli
