// A temporary directory tree for tests, removed with the object.
#pragma once

#include <string>
#include <string_view>

namespace zwil::testing {

class TempTree {
 public:
  TempTree();
  ~TempTree();
  TempTree(const TempTree&) = delete;
  TempTree& operator=(const TempTree&) = delete;

  // Absolute path of the tree's top directory (no trailing separator).
  const std::string& Root() const { return root_; }
  // Root() joined with a relative path.
  std::string Path(std::string_view relative) const;

  // Writes a file (and its parent directories) and returns its full path.
  std::string File(std::string_view relative, std::string_view contents = "");
  // Makes a directory and its parents; returns its full path.
  std::string Directory(std::string_view relative);
  // Makes a symbolic link at `relative` pointing to `target` (taken as given).
  std::string Link(std::string_view relative, const std::string& target);

 private:
  std::string root_;
};

}  // namespace zwil::testing
