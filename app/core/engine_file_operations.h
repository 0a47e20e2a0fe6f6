// The file operations of the result views done by the engine's single-file exports. Putting a
// file in the trash is the desktop's business: the window hands in the operation that does it.
#pragma once

#include <functional>

#include "file_operations.h"

namespace zwil {

class EngineFileOperations : public FileOperations {
 public:
  using TrashOperation = std::function<bool(const FileRef& file)>;

  // `owner` is the window handle the shell verbs are given.
  explicit EngineFileOperations(void* owner = nullptr) : owner_(owner) {}
  void SetOwner(void* owner) { owner_ = owner; }
  // Without a trash operation every file stays where it is.
  void SetTrashOperation(TrashOperation trash) { trash_ = std::move(trash); }

  bool Delete(const FileRef& file) override;
  bool Trash(const FileRef& file) override;
  bool Copy(const FileRef& file, const std::string& target) override;
  bool Move(const FileRef& file, const std::string& target) override;
  void ShellExecute(const FileRef& file, FileAction verb) override;

 private:
  void* owner_;
  TrashOperation trash_;
};

}  // namespace zwil
