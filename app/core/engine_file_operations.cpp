#include "engine_file_operations.h"

#include "zwilscan.h"

namespace zwil {

bool EngineFileOperations::Delete(const FileRef& file) {
  return ZwilDeleteFile(file.name.c_str(), file.directory.c_str()) == ZWIL_OK;
}

bool EngineFileOperations::Trash(const FileRef& file) {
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

}  // namespace zwil
