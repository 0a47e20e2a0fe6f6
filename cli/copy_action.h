// What zwil-cli can do to a proved copy, keeping another file of its set, and how each attempt
// ends. The work is the engine's (each file is checked against what the search proved before
// anything changes) and, for the trash, the desktop's, as in the window.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "duplicate_groups.h"
#include "zwilscan.h"

namespace zwil::cli {

enum class CopyAction {
  None,
  Delete,   // remove the copy
  Trash,    // move the copy to the desktop's trash
  Link,     // replace the copy with a hard link to the kept file
  Reflink,  // let the copy share the kept file's blocks
};

// The option that asks for `action` ("--delete").
const char* ActionOption(CopyAction action);
// What was done ("deleted", "moved to the trash", "linked", "reflinked").
const char* DoneText(CopyAction action);
// What was not done ("not deleted").
std::string NotDoneText(CopyAction action);

// The identity the engine checks a file against: the fields the search read.
ZwilFileIdentity IdentityOf(const SetFile& file);

// How one attempt ended: an engine code (ZWIL_OK, ZWIL_SAME_FILE, ZWIL_E_*) and, for
// ZWIL_E_SYSTEM, the system's errno (0 when none is known).
struct ActionOutcome {
  std::int32_t code = ZWIL_OK;
  int error = 0;
};

// Why an attempt was refused, in words ("changed since the search").
std::string RefusalReason(CopyAction action, const ActionOutcome& outcome);

// The calls an attempt makes: the engine's and the desktop trash by default; tests give others.
struct CopyActionCalls {
  using Check = std::function<std::int32_t(const char*, const ZwilFileIdentity*)>;
  using Pair = std::function<std::int32_t(const char*, ZwilFileIdentity*, const char*,
                                          const ZwilFileIdentity*)>;
  Check check;
  Pair deleteCopy;
  Pair linkCopy;
  Pair shareBlocks;
  std::function<bool(const char* name, const char* directory)> trash;

  static CopyActionCalls Engine();
};

// Acts on `copy`, keeping `kept`. A copy moved to the trash is checked first, both files as the
// search proved them and two files, since the trash itself checks nothing.
ActionOutcome ActOnCopy(CopyAction action, SetFile& kept, const SetFile& copy,
                        const CopyActionCalls& calls);

}  // namespace zwil::cli
