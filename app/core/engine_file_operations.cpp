/*
 * Carries out file actions by passing names and directories to the engine's C functions and
 * turning their codes into the results the session expects. Trash is the exception, since it goes
 * to an operation handed in from outside. The object keeps no state about files, only the owner
 * handle and that operation.
 */
#include "engine_file_operations.h"

#include <cerrno>

#include "platform/file_times.h"
#include "platform/joined_path.h"
#include "zwilscan.h"

namespace zwil {

bool EngineFileOperations::Delete(const FileRef& file) {
  return ZwilDeleteFile(file.name.c_str(), file.directory.c_str()) == ZWIL_OK;
}

bool EngineFileOperations::Trash(const FileRef& file) {
  // Calling an empty std::function would throw, so a missing operation is tested first and
  // reported as failure.
  return trash_ && trash_(file);
}

bool EngineFileOperations::Copy(const FileRef& file, const std::string& target) {
  return ZwilCopyFile(file.name.c_str(), file.directory.c_str(), target.c_str()) == ZWIL_OK;
}

bool EngineFileOperations::Move(const FileRef& file, const std::string& target) {
  return ZwilMoveFile(file.name.c_str(), file.directory.c_str(), target.c_str()) == ZWIL_OK;
}

void EngineFileOperations::ShellExecute(const FileRef& file, FileAction verb) {
  ZwilShellExecute(owner_, file.name.c_str(), file.directory.c_str(), verb);
}

LinkResult EngineFileOperations::Link(LinkKind kind, const IdentifiedFile& kept,
                                      const IdentifiedFile& copy) {
  const std::string kept_path = platform::JoinedPath(kept.file.directory, kept.file.name);
  const std::string copy_path = platform::JoinedPath(copy.file.directory, copy.file.name);
  const auto action = kind == LinkKind::HardLink ? zwil_link_copy : zwil_share_blocks;
  // Cleared so that an error left by an earlier call is not reported as this one's. It is read
  // straight after the action, before another call can change it.
  errno = 0;
  LinkResult result;
  // The engine brings the kept file's change time up to date after a link; the session reads
  // both files again itself (RefreshIdentity), so the copy here is not kept.
  ZwilFileIdentity kept_identity = kept.identity;
  result.code = action(kept_path.c_str(), &kept_identity, copy_path.c_str(), &copy.identity);
  result.error = errno;
  return result;
}

std::optional<ZwilFileIdentity> EngineFileOperations::ReadIdentity(const FileRef& file) {
  return platform::ReadFileIdentity(file.name, file.directory);
}

}  // namespace zwil
