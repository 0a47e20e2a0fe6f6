// The four exports that act on one file, given as a file name and the directory holding it.
// They use no engine state, so they work with or without an engine, during a search and from any
// thread.
#include <cstdint>

#include "platform/desktop_shell.h"
#include "platform/file_delete_move_copy.h"
#include "platform/file_system.h"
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

// Acting on proved copies: not offered yet.
int32_t zwil_check_file(const char* /*path*/, const ZwilFileIdentity* /*expected*/) {
  return ZWIL_E_UNSUPPORTED;
}

int32_t zwil_delete_copy(const char*, const ZwilFileIdentity*, const char*,
                         const ZwilFileIdentity*) {
  return ZWIL_E_UNSUPPORTED;
}

int32_t zwil_link_copy(const char*, const ZwilFileIdentity*, const char*, const ZwilFileIdentity*) {
  return ZWIL_E_UNSUPPORTED;
}

int32_t zwil_share_blocks(const char*, const ZwilFileIdentity*, const char*,
                          const ZwilFileIdentity*) {
  return ZWIL_E_UNSUPPORTED;
}

}  // extern "C"
