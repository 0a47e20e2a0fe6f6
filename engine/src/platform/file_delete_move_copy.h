// Deleting, moving and copying one file. Every operation either completes or leaves the file
// system as it found it: no existing file is ever replaced and no partial copy is left behind.
// file_delete_move_copy_posix.cpp is the Linux twin.
#pragma once

#include <functional>

namespace zwil::platform {

// Removes the directory entry at `path` at once (no trash); never removes a directory.
bool RemoveFile(const char* path);

// Moves the regular file at `from` to `to`. Fails when `to` already exists (that file is left as
// it was). Across file systems the data is copied, synced to disk and only then is `from`
// removed; when any step fails the copy is removed again and `from` stays untouched. Where the
// file gets its new name as a second link or a copy, the old name is removed only while it
// still names that file; when another program removed it or put a new file under it meanwhile,
// the new name stays (it may be the only one left of the moved file) and the move fails.
bool MoveFileWithoutReplacing(const char* from, const char* to);

// Copies the regular file at `from` (a link to one is followed) to a new file `to`, with its
// permission bits and its access and modification times. Fails when `to` already exists (that
// file is left as it was); a copy that fails part-way is removed. The holes of a sparse file
// stay holes in the copy, also in the copy a move makes.
bool CopyFileWithoutReplacing(const char* from, const char* to);

// For tests, affecting only moves made on the calling thread. The first way a move tries: a
// rename, a second link and removal of the old name (as where the file system cannot rename
// without replacing), or a copy (as across file systems).
enum class MoveMethod { Rename, Link, Copy };
void SetFirstMoveMethodForTesting(MoveMethod method);
// A call made right before a move checks what the source's name names and removes it; an empty
// function for none.
void SetBeforeSourceRemovalForTesting(std::function<void()> call);

}  // namespace zwil::platform
