// The file operations of the result views done by the engine's single-file exports, and the
// replacing of proved copies by the engine's actions on them. Putting a
// file in the trash is the desktop's business: the window hands in the operation that does it.
#pragma once

#include <functional>

#include "file_operations.h"
#include "link_action.h"

namespace zwil {

class EngineFileOperations : public FileOperations, public CopyLinker {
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
  LinkResult Link(LinkKind kind, const IdentifiedFile& kept, const IdentifiedFile& copy) override;
  std::optional<ZwilFileIdentity> ReadIdentity(const FileRef& file) override;

 private:
  void* owner_;
  TrashOperation trash_;
};

}  // namespace zwil
