// Freeing the space a proved copy holds while keeping another file of its set: removing the
// copy, replacing it with a hard link to the kept file, or letting it share the kept file's
// blocks. Each file is named by a path of any length and described by what it was when it was
// proved; nothing is done unless both are still those files, and a copy that already is the
// kept file is never touched. No symbolic link is followed at the end of a path or ever made.
// proved_copy_actions_posix.cpp is the Linux twin.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/file_system.h"

namespace zwil::platform {

// A file as it was proved.
struct ProvedFile {
  std::uint64_t Device = 0;
  std::uint64_t Inode = 0;
  std::int64_t Size = 0;
  FileTime LastWriteTime = 0;
  FileTime ChangeTime = 0;  // the last change of the file's status
};

enum class ActionResult {
  Done,
  SameFile,     // the two paths name one file: nothing was done
  Changed,      // a file is gone or no longer the one proved: nothing was done
  Unsupported,  // the file system cannot link or share blocks
  CrossDevice,  // the two files are on different file systems
  Differs,      // the bytes were no longer equal when blocks were to be shared
  SystemError,  // the system refused; Error tells why
};

struct ActionOutcome {
  ActionResult Result = ActionResult::Done;
  int Error = 0;  // the errno of a SystemError
  // After a link: the kept file's status change time, which the new name moved; 0 when it
  // could not be read or nothing changed it.
  FileTime KeptChangeTime = 0;
};

// Whether `path` names the file `expected` (a last symbolic link is not followed): Done,
// Changed or SystemError.
ActionOutcome CheckProvedFile(const char* path, const ProvedFile& expected);

// Removes `copy` while both files are the ones proved and are two files.
ActionOutcome DeleteCopy(const char* kept, const ProvedFile& keptFile, const char* copy,
                         const ProvedFile& copyFile);

// Replaces `copy` with a hard link to `kept`: the link is made under a new name in the copy's
// directory and takes the copy's name in one step, so that the name always names the old copy
// or the complete link. The new name never outlives the call.
ActionOutcome LinkCopy(const char* kept, const ProvedFile& keptFile, const char* copy,
                       const ProvedFile& copyFile);

// Lets `copy` share the blocks of `kept` where the kernel finds their bytes equal; both files
// keep their names, inodes and bytes.
ActionOutcome ShareBlocks(const char* kept, const ProvedFile& keptFile, const char* copy,
                          const ProvedFile& copyFile);

// For tests, affecting only actions on the calling thread. A call made after an action has
// checked both files and before it changes anything, to show that what it then does is checked
// again; an empty function for none.
void SetBeforeActionForTesting(std::function<void()> call);
// Whether LinkCopy may swap the link with the copy in one step (as most file systems allow) or
// must take the way of file systems that cannot: check once more and rename over the copy.
void SetLinkSwapForTesting(bool allowed);

}  // namespace zwil::platform
