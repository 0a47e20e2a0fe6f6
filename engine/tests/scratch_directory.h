// A directory of its own for one test, removed with everything in it when the test ends.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <system_error>

namespace zwil::testing {

class ScratchDirectory {
 public:
  // Makes a fresh directory inside `parent`.
  explicit ScratchDirectory(const std::string& parent = "/tmp") {
    std::string pattern = parent + "/zwil-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      throw std::runtime_error("cannot make a scratch directory in " + parent);
    }
    path_ = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& Path() const { return path_; }

  // Makes the subdirectory `name` and returns its path.
  std::string MakeDirectory(const std::string& name) const {
    const std::string path = path_ + "/" + name;
    std::filesystem::create_directories(path);
    return path;
  }

  // Makes nested subdirectories until the path is longer than `length` bytes; returns it.
  std::string MakeDirectoryLongerThan(std::size_t length) const {
    std::string path = path_;
    while (path.size() <= length) path += "/" + std::string(60, 'd');
    std::filesystem::create_directories(path);
    return path;
  }

 private:
  std::string path_;
};

// Writes `contents` to a new or emptied file at `path` with the permission bits `mode`.
inline void WriteFile(const std::string& path, const std::string& contents, mode_t mode = 0644) {
  {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out.flush()) throw std::runtime_error("cannot write " + path);
  }
  if (::chmod(path.c_str(), mode) != 0) throw std::runtime_error("cannot chmod " + path);
}

// The contents of the file at `path`, or nothing when it cannot be read.
inline std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream contents;
  contents << in.rdbuf();
  return contents.str();
}

// Whether a directory entry named `path` exists (a dangling link counts).
inline bool Exists(const std::string& path) {
  struct stat status;
  return ::lstat(path.c_str(), &status) == 0;
}

}  // namespace zwil::testing
