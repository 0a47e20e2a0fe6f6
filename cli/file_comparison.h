// Byte-by-byte comparison of two files.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace zwil::cli {

enum class Comparison { Equal, Different, FirstUnreadable, SecondUnreadable };

// Compares the contents of two regular files. A path that is not a readable regular file
// (gone, a FIFO, a device) is reported as unreadable without waiting on it.
Comparison CompareFiles(const std::string& first, const std::string& second);

bool IsReadableRegularFile(const std::string& path);

// One file that others are compared with. When the file fits the memory it may use, its bytes
// are read once and kept, so that comparing a whole set with it reads each file only once.
class Representative {
 public:
  // `memoryBudget` is shared by the representatives of one set of files: the bytes kept are
  // taken from it.
  Representative(std::string path, std::size_t& memoryBudget);

  const std::string& Path() const { return path_; }
  // Compares the representative (first) with the file at `other` (second).
  Comparison CompareWith(const std::string& other);

 private:
  enum class State { NotRead, Held, TooLarge, Unreadable };
  void Load();

  std::string path_;
  std::size_t& memoryBudget_;
  State state_ = State::NotRead;
  std::unique_ptr<char[]> bytes_;  // not zero-filled first: the read fills what is used
  std::size_t size_ = 0;
};

}  // namespace zwil::cli
