// The file operations the result views hand a file to, each on one file given by its name and
// directory as the engine takes them. The window's implementation calls the engine; tests put
// a fake in its place.
#pragma once

#include <string>

#include "file_action.h"

namespace zwil {

struct FileRef {
  std::string name;
  std::string directory;
};

class FileOperations {
 public:
  virtual ~FileOperations() = default;
  // Each gives true when the file is no longer where it was (deleted, in the trash, moved), or
  // for a copy, when the copy was made.
  virtual bool Delete(const FileRef& file) = 0;
  virtual bool Trash(const FileRef& file) = 0;
  virtual bool Copy(const FileRef& file, const std::string& target) = 0;
  virtual bool Move(const FileRef& file, const std::string& target) = 0;
  // Hands the file to the desktop with a shell verb (faEdit, faOpen or faPrint).
  virtual void ShellExecute(const FileRef& file, FileAction verb) = 0;
};

}  // namespace zwil
