// The exports that act on files: the four that act on one file, given as a file name and the
// directory holding it, and those that free the space of a proved copy. They use no engine
// state, so they work with or without an engine, during a search and from any thread.
#include <cerrno>
#include <cstdint>

#include "platform/desktop_shell.h"
#include "platform/file_delete_move_copy.h"
#include "platform/file_system.h"
#include "platform/proved_copy_actions.h"
#include "zwilscan.h"

namespace {

using zwil::platform::JoinPath;
using zwil::platform::PathBuffer;
using zwil::platform::ShellVerb;

// The verb indexes of the interface are the values of ShellVerb.
static_assert(static_cast<int32_t>(ShellVerb::Edit) == ZWIL_VERB_EDIT);
static_assert(static_cast<int32_t>(ShellVerb::Explore) == ZWIL_VERB_EXPLORE);
static_assert(static_cast<int32_t>(ShellVerb::Open) == ZWIL_VERB_OPEN);
static_assert(static_cast<int32_t>(ShellVerb::Print) == ZWIL_VERB_PRINT);
static_assert(static_cast<int32_t>(ShellVerb::Properties) == ZWIL_VERB_PROPERTIES);

constexpr int32_t kSucceeded = ZWIL_OK;
constexpr int32_t kFailed = ZWIL_FAILED;

int32_t Outcome(bool succeeded) {
  return succeeded ? kSucceeded : kFailed;
}

using zwil::platform::ActionOutcome;
using zwil::platform::ActionResult;
using zwil::platform::ProvedFile;

ProvedFile ToProvedFile(const ZwilFileIdentity& identity) {
  return {.Device = identity.Device,
          .Inode = identity.Inode,
          .Size = identity.Size,
          .LastWriteTime = identity.LastWriteTime,
          .ChangeTime = identity.ChangeTime};
}

// The result code of an action; a refusal of the system leaves its reason in errno.
int32_t ResultCode(const ActionOutcome& outcome) {
  switch (outcome.Result) {
    case ActionResult::Done:
      return ZWIL_OK;
    case ActionResult::SameFile:
      return ZWIL_SAME_FILE;
    case ActionResult::Changed:
      return ZWIL_E_CHANGED;
    case ActionResult::Unsupported:
      return ZWIL_E_UNSUPPORTED;
    case ActionResult::CrossDevice:
      return ZWIL_E_CROSS_DEVICE;
    case ActionResult::Differs:
      return ZWIL_E_DIFFERS;
    case ActionResult::SystemError:
      break;
  }
  errno = outcome.Error;
  return ZWIL_E_SYSTEM;
}

using PairAction = ActionOutcome (*)(const char*, const ProvedFile&, const char*,
                                     const ProvedFile&);

// Runs an action on a kept file and its copy.
int32_t ActOnCopy(PairAction action, const char* kept, ZwilFileIdentity* keptIdentity,
                  const char* copy, const ZwilFileIdentity* copyIdentity) {
  if (kept == nullptr || keptIdentity == nullptr || copy == nullptr || copyIdentity == nullptr) {
    return ZWIL_E_ARGUMENT;
  }
  try {
    const ActionOutcome outcome =
        action(kept, ToProvedFile(*keptIdentity), copy, ToProvedFile(*copyIdentity));
    if (outcome.Result == ActionResult::Done && outcome.KeptChangeTime != 0) {
      keptIdentity->ChangeTime = outcome.KeptChangeTime;
    }
    return ResultCode(outcome);
  } catch (...) {
    errno = ENOMEM;
    return ZWIL_E_SYSTEM;
  }
}

}  // namespace

extern "C" {

int32_t ZwilShellExecute(void* /*owner: no window is shown here*/, const char* name,
                         const char* directory, int32_t verb) {
  if (verb < ZWIL_VERB_EDIT || verb > ZWIL_VERB_PROPERTIES) return kFailed;
  if (name == nullptr || directory == nullptr) return kFailed;
  try {
    PathBuffer path;
    if (!JoinPath(path, directory, name)) return kFailed;
    return Outcome(zwil::platform::RunShellVerb(static_cast<ShellVerb>(verb), path, directory));
  } catch (...) {
    return kFailed;  // out of memory
  }
}

int32_t ZwilDeleteFile(const char* name, const char* directory) {
  if (name == nullptr || directory == nullptr) return kFailed;
  PathBuffer path;
  if (!JoinPath(path, directory, name)) return kFailed;
  return Outcome(zwil::platform::RemoveFile(path));
}

int32_t ZwilMoveFile(const char* name, const char* source, const char* target) {
  if (name == nullptr || source == nullptr || target == nullptr) return kFailed;
  try {
    PathBuffer from;
    PathBuffer to;
    if (!JoinPath(from, source, name) || !JoinPath(to, target, name)) return kFailed;
    return Outcome(zwil::platform::MoveFileWithoutReplacing(from, to));
  } catch (...) {
    return kFailed;  // out of memory
  }
}

int32_t ZwilCopyFile(const char* name, const char* source, const char* target) {
  if (name == nullptr || source == nullptr || target == nullptr) return kFailed;
  try {
    PathBuffer from;
    PathBuffer to;
    if (!JoinPath(from, source, name) || !JoinPath(to, target, name)) return kFailed;
    return Outcome(zwil::platform::CopyFileWithoutReplacing(from, to));
  } catch (...) {
    return kFailed;  // out of memory
  }
}

int32_t zwil_check_file(const char* path, const ZwilFileIdentity* expected) {
  if (path == nullptr || expected == nullptr) return ZWIL_E_ARGUMENT;
  try {
    return ResultCode(zwil::platform::CheckProvedFile(path, ToProvedFile(*expected)));
  } catch (...) {
    errno = ENOMEM;
    return ZWIL_E_SYSTEM;
  }
}

int32_t zwil_delete_copy(const char* kept, ZwilFileIdentity* kept_identity, const char* copy,
                         const ZwilFileIdentity* copy_identity) {
  return ActOnCopy(zwil::platform::DeleteCopy, kept, kept_identity, copy, copy_identity);
}

int32_t zwil_link_copy(const char* kept, ZwilFileIdentity* kept_identity, const char* copy,
                       const ZwilFileIdentity* copy_identity) {
  return ActOnCopy(zwil::platform::LinkCopy, kept, kept_identity, copy, copy_identity);
}

int32_t zwil_share_blocks(const char* kept, ZwilFileIdentity* kept_identity, const char* copy,
                          const ZwilFileIdentity* copy_identity) {
  return ActOnCopy(zwil::platform::ShareBlocks, kept, kept_identity, copy, copy_identity);
}

}  // extern "C"
