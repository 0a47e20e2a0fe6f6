#include <gio/gio.h>
#include <sys/stat.h>

#include <string>

#include "platform/joined_path.h"
#include "platform/trash.h"

namespace zwil::platform {

bool MoveFileToTrash(const char* name, const char* directory) {
  if (name == nullptr || directory == nullptr || *name == '\0') return false;
  const std::string path = JoinedPath(directory, name);
  // A result is a file: GIO would put a whole directory in the trash.
  struct stat status {};
  if (::lstat(path.c_str(), &status) != 0 || S_ISDIR(status.st_mode)) return false;
  // The local file system's own GFile names the path by its bytes, whatever their encoding,
  // and loads no module of the desktop's virtual file systems.
  GFile* file = g_vfs_get_file_for_path(g_vfs_get_local(), path.c_str());
  GError* error = nullptr;
  const bool trashed = g_file_trash(file, nullptr, &error) != FALSE;
  if (error != nullptr) g_error_free(error);
  g_object_unref(file);
  return trashed;
}

}  // namespace zwil::platform
