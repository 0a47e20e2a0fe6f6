// Deleting, moving and copying one file. Every operation either completes or leaves the file
// system as it found it: no existing file is ever replaced and no partial copy is left behind.
// file_operations_posix.cpp is the Linux twin.
#pragma once

namespace zwil::platform {

// Removes the directory entry at `path` at once (no trash); never removes a directory.
bool RemoveFile(const char* path);

// Moves the regular file at `from` to `to`. Fails when `to` already exists (that file is left as
// it was). Across file systems the data is copied, synced to disk and only then is `from`
// removed; when any step fails the copy is removed again and `from` stays untouched.
bool MoveFileWithoutReplacing(const char* from, const char* to);

// Copies the regular file at `from` (a link to one is followed) to a new file `to`, with its
// permission bits and its access and modification times. Fails when `to` already exists (that
// file is left as it was); a copy that fails part-way is removed.
bool CopyFileWithoutReplacing(const char* from, const char* to);

}  // namespace zwil::platform
