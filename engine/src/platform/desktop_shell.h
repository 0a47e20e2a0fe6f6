// Handing a file to the desktop with a verb. desktop_shell_xdg.cpp is the twin for Linux
// desktops that follow freedesktop.org.
#pragma once

namespace zwil::platform {

// The verbs, in the order of the engine's verb indexes.
enum class ShellVerb { Edit, Explore, Open, Print, Properties };

// Asks the desktop to carry out `verb` on the file `path`, which lies in `directory`. Returns once
// the program that handles the verb has started, without waiting for it. False when the file does
// not exist, when this desktop offers no such verb, or when the program could not be started.
bool RunShellVerb(ShellVerb verb, const char* path, const char* directory);

}  // namespace zwil::platform
