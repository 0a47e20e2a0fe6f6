// Moving a file to the desktop's trash, from where the user can bring it back. trash_qt.cpp
// is the twin for desktops that follow the freedesktop.org trash (Qt's QFile::moveToTrash).
#pragma once

namespace zwil::platform {

// Moves the file `name` in `directory` to the trash. Both are byte texts as the engine gives
// them (the shape of ZwilDeleteFile's arguments). On Linux a file on the file system of the
// home directory goes to $XDG_DATA_HOME/Trash (by default ~/.local/share/Trash), a file on
// another file system to the .Trash/$uid or .Trash-$uid directory at the top of that file
// system; the trash's info file records where it came from. False, with the file left where it
// is, when it is missing, is a directory, cannot be moved (no permission, no trash on its file
// system) or has a path that Qt cannot name exactly (bytes that are not valid UTF-8).
bool MoveFileToTrash(const char* name, const char* directory);

}  // namespace zwil::platform
