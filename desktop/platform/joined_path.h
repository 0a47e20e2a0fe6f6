// The path of a file given as the engine gives it: a directory and a name, both byte texts.
#pragma once

#include <string>
#include <string_view>

namespace zwil::platform {

// directory + "/" + name, with one "/" between them also when the directory ends in one; the
// name alone when the directory is empty.
inline std::string JoinedPath(std::string_view directory, std::string_view name) {
  std::string path(directory);
  if (!path.empty() && path.back() != '/') path += '/';
  path += name;
  return path;
}

}  // namespace zwil::platform
