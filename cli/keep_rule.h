// Which file of a set of copies stays when zwil-cli acts on the others.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "duplicate_groups.h"

namespace zwil::cli {

struct KeepRule {
  enum class Kind {
    First,     // the first file listed
    Newest,    // the latest last write time
    Oldest,    // the earliest last write time
    Shortest,  // the shortest path, in bytes
    Under,     // every file below `directory`
  };
  Kind kind = Kind::First;
  std::string directory;  // Under: absolute, without . or .. components
};

// Reads "first", "newest", "oldest", "shortest" or "under=DIR". DIR is made absolute against
// the current directory and its . and .. components are resolved by name, not through the file
// system. Nullopt with `error` set for anything else.
std::optional<KeepRule> ParseKeepRule(std::string_view text, std::string& error);

// True when `path` lies below `directory`, component by component: /a/b/c is below /a/b, /a/bc
// is not. Both are taken as absolute and lexically normal (ParseKeepRule makes DIR so; relative
// paths are taken against the current directory).
bool IsBelow(std::string_view path, std::string_view directory);

// What a rule makes of one set.
struct KeepChoice {
  // Under: no file of the set lies below the directory; nothing is acted on.
  bool leftAlone = false;
  // The file the others are checked against and, for a link or shared blocks, the one they
  // become: the file kept, or the first of those kept under a directory.
  std::size_t kept = 0;
  // The files acted on, in the order listed; never every file of the set.
  std::vector<std::size_t> actedOn;
};

// Applies `rule` to `set`. Ties go to the file listed first.
KeepChoice ChooseKept(const Group& set, const KeepRule& rule);

}  // namespace zwil::cli
