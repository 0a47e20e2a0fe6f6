// Moving a file to the desktop's trash, from where the user can bring it back. trash_gio.cpp is
// the twin for desktops that follow the freedesktop.org trash, through GLib's GIO; it needs no
// Qt, so the window and zwil-cli both use it.
#pragma once

namespace zwil::platform {

// Moves the file `name` in `directory` to the trash. Both are byte texts as the engine gives
// them (the shape of ZwilDeleteFile's arguments), in any encoding. On Linux a file on the file
// system of the home directory goes to $XDG_DATA_HOME/Trash (by default ~/.local/share/Trash), a
// file on another file system to the .Trash/$uid or .Trash-$uid directory at the top of that
// file system; the trash's info file records where it came from, its path URL-escaped as the
// trash's rules want it, so that a desktop restores it under the very bytes of its name. False,
// with the file left where it is, when it is missing, is a directory, or cannot be moved (no
// permission, no trash can be made, a file system the desktop keeps no trash on).
//
// GLib reads $HOME and $XDG_DATA_HOME once per process, at its first use of them.
bool MoveFileToTrash(const char* name, const char* directory);

}  // namespace zwil::platform
