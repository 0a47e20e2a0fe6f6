/*
 * Parses the text of a keep rule and applies it to one set of copies, splitting the set into one
 * index to keep and a list of indices to act on. Paths are normalised by name alone, both when an
 * under= directory is parsed and when a file is tested against it, so the two compare component by
 * component. No state lasts between calls, but a relative path depends on the current directory at
 * that moment.
 */
#include "keep_rule.h"

#include <filesystem>
#include <system_error>

namespace zwil::cli {
namespace {

namespace fs = std::filesystem;

// `text` made absolute and lexically normal, without a trailing separator (but "/" stays).
fs::path NormalPath(std::string_view text) {
  fs::path path{std::string(text)};
  if (path.is_relative()) {
    std::error_code error;
    const fs::path current = fs::current_path(error);
    if (!error) path = current / path;
  }
  path = path.lexically_normal();
  // "/a/b/" normalises with an empty last component, which no file path would match in IsBelow;
  // the parent path drops it. "/" has no relative part and stays.
  if (path.has_relative_path() && !path.has_filename()) path = path.parent_path();
  return path;
}

// The index of the file that `better` prefers to all others, the first listed on ties.
template <typename Better>
std::size_t Preferred(const Group& set, Better better) {
  std::size_t chosen = 0;
  for (std::size_t i = 1; i < set.size(); ++i) {
    // Callers pass strict comparisons, so a tie leaves the earlier index chosen.
    if (better(set[i], set[chosen])) chosen = i;
  }
  return chosen;
}

}  // namespace

std::optional<KeepRule> ParseKeepRule(std::string_view text, std::string& error) {
  KeepRule rule;
  constexpr std::string_view kUnder = "under=";
  if (text == "first") {
    rule.kind = KeepRule::Kind::First;
  } else if (text == "newest") {
    rule.kind = KeepRule::Kind::Newest;
  } else if (text == "oldest") {
    rule.kind = KeepRule::Kind::Oldest;
  } else if (text == "shortest") {
    rule.kind = KeepRule::Kind::Shortest;
  } else if (text.starts_with(kUnder) && text.size() > kUnder.size()) {
    rule.kind = KeepRule::Kind::Under;
    rule.directory = NormalPath(text.substr(kUnder.size())).string();
  } else {
    error = "unknown keep rule '" + std::string(text) +
            "' (newest, oldest, first, shortest or under=DIR)";
    return std::nullopt;
  }
  return rule;
}

bool IsBelow(std::string_view path, std::string_view directory) {
  const fs::path file = NormalPath(path);
  const fs::path top = NormalPath(directory);
  auto f = file.begin();
  for (const auto& component : top) {
    if (f == file.end() || *f != component) return false;
    ++f;
  }
  // A component must be left over: /a/b is not below itself.
  return f != file.end();
}

KeepChoice ChooseKept(const Group& set, const KeepRule& rule) {
  KeepChoice choice;
  // An empty set has no index 0 to mark as kept further down.
  if (set.empty()) return choice;
  std::vector<bool> keep(set.size(), false);
  switch (rule.kind) {
    case KeepRule::Kind::First:
      choice.kept = 0;
      break;
    case KeepRule::Kind::Newest:
      choice.kept = Preferred(set, [](const SetFile& a, const SetFile& b) {
        return a.lastWriteTime > b.lastWriteTime;
      });
      break;
    case KeepRule::Kind::Oldest:
      choice.kept = Preferred(set, [](const SetFile& a, const SetFile& b) {
        return a.lastWriteTime < b.lastWriteTime;
      });
      break;
    case KeepRule::Kind::Shortest:
      choice.kept = Preferred(set, [](const SetFile& a, const SetFile& b) {
        return FullPath(a).size() < FullPath(b).size();
      });
      break;
    case KeepRule::Kind::Under: {
      bool found = false;
      for (std::size_t i = 0; i < set.size(); ++i) {
        // With under=/k, the files /k/a, /x/b, /k/c give kept 0 and actedOn {1}: /k/c stays too.
        keep[i] = IsBelow(FullPath(set[i]), rule.directory);
        if (keep[i] && !found) {
          found = true;
          choice.kept = i;
        }
      }
      if (!found) {
        choice.leftAlone = true;
        return choice;
      }
      break;
    }
  }
  // For the rules other than Under this is the only mark, and it keeps the chosen file out of
  // actedOn.
  keep[choice.kept] = true;
  for (std::size_t i = 0; i < set.size(); ++i) {
    if (!keep[i]) choice.actedOn.push_back(i);
  }
  return choice;
}

}  // namespace zwil::cli
