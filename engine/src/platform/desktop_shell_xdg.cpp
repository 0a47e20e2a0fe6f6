#include "platform/desktop_shell.h"

#include <sys/stat.h>

#include <string>
#include <string_view>

#include "platform/process_launcher.h"

namespace zwil::platform {
namespace {

// `path` as an argument that no helper can take for an option ("-name") or a URL ("name:x"): a
// relative path is given with a leading "./", and an empty one becomes the current directory.
std::string AsArgument(std::string_view path) {
  if (!path.empty() && path.front() == '/') return std::string(path);
  return "./" + std::string(path);
}

}  // namespace

bool RunShellVerb(ShellVerb verb, const char* path, const char* directory) {
  struct stat status;
  if (::stat(path, &status) != 0) return false;
  switch (verb) {
    case ShellVerb::Edit:
    case ShellVerb::Open:
      // xdg-open starts the user's preferred application for the file's type.
      return LaunchDetached({"xdg-open", AsArgument(path)});
    case ShellVerb::Explore:
      // The file manager, showing the folder that holds the file.
      return LaunchDetached({"xdg-open", AsArgument(directory)});
    case ShellVerb::Print:
      return LaunchDetached({"lp", AsArgument(path)});
    case ShellVerb::Properties:
      return false;  // no desktop-neutral properties dialog exists
  }
  return false;
}

}  // namespace zwil::platform
