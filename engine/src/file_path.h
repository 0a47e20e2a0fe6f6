// The path of a file met by a search: its directory and its name, of any length.
#pragma once

#include <string>
#include <string_view>

namespace zwil {

// Writes `directory` and `name` into `out` with exactly one '/' between them (none after an
// empty directory) and returns the result, which stays valid while `out` is unchanged.
inline std::string_view JoinFilePath(std::string& out, std::string_view directory,
                                     std::string_view name) {
  out.assign(directory);
  if (!out.empty() && out.back() != '/') out.push_back('/');
  out.append(name);
  return out;
}

}  // namespace zwil
