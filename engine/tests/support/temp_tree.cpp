/*
 * Builds files, directories and links below a freshly made temporary directory. Paths are joined
 * to the root in one place, parents are made on demand, and a failed setup step throws.
 */
#include "support/temp_tree.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/deep_tree.h"

namespace zwil::testing {

namespace fs = std::filesystem;

TempTree::TempTree() {
  std::string pattern = (fs::temp_directory_path() / "zwil-test-XXXXXX").string();
  // mkdtemp replaces the X characters in place, so afterwards the string holds the real directory
  // name.
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  root_ = pattern;
}

TempTree::~TempTree() {
  // Step by step, since a test may nest directories deeper than one path reaches.
  RemoveTree(root_);
}

std::string TempTree::Path(std::string_view relative) const {
  // Joined as text: unlike joining with fs::path, a leading slash in the argument does not discard
  // the root.
  return root_ + "/" + std::string(relative);
}

std::string TempTree::File(std::string_view relative, std::string_view contents) {
  const std::string path = Path(relative);
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream out(path, std::ios::binary);
  out.write(contents.data(), static_cast<std::streamsize>(contents.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
  return path;
}

std::string TempTree::Directory(std::string_view relative) {
  const std::string path = Path(relative);
  fs::create_directories(path);
  return path;
}

std::string TempTree::Link(std::string_view relative, const std::string& target) {
  const std::string path = Path(relative);
  fs::create_directories(fs::path(path).parent_path());
  // The target need not exist, and a relative one is resolved from the link's own directory.
  fs::create_symlink(target, path);
  return path;
}

}  // namespace zwil::testing
