// Directories nested deeper than the system takes in one path (PATH_MAX), made and removed a
// step at a time relative to the directory above.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace zwil::testing {

class NestedDirectory {
 public:
  // Makes `names` below `base` (which exists), each inside the one before; keeps the last open.
  NestedDirectory(const std::string& base, const std::vector<std::string>& names);
  ~NestedDirectory();
  NestedDirectory(const NestedDirectory&) = delete;
  NestedDirectory& operator=(const NestedDirectory&) = delete;

  // The full path of the last directory.
  const std::string& Path() const { return path_; }
  // Writes the file `name` into the last directory; returns its full path.
  std::string File(std::string_view name, std::string_view contents) const;

 private:
  std::string path_;
  int descriptor_ = -1;
};

// `count` copies of `name`.
std::vector<std::string> Repeated(const std::string& name, std::size_t count);

// Removes the directory at `path` (shorter than PATH_MAX) with everything below it, however
// deep, keeping only two descriptors open at a time.
void RemoveTree(const std::string& path);

}  // namespace zwil::testing
