// Replacing proved copies by the file their set keeps: a hard link in the copy's place, or the
// copy's blocks shared with the kept file. The engine does the work and checks first that both
// files are still those the search proved; the window's implementation calls it, tests put a
// fake in its place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "file_operations.h"
#include "zwilscan.h"

namespace zwil {

enum class LinkKind { HardLink, SharedBlocks };

// A file with what it was when the search proved it.
struct IdentifiedFile {
  FileRef file;
  ZwilFileIdentity identity{};
};

// The engine's result (ZWIL_OK, ZWIL_SAME_FILE or a ZWIL_E_* code) and, for ZWIL_E_SYSTEM, the
// system's error number.
struct LinkResult {
  std::int32_t code = ZWIL_OK;
  int error = 0;
  bool Done() const { return code == ZWIL_OK || code == ZWIL_SAME_FILE; }
};

class CopyLinker {
 public:
  virtual ~CopyLinker() = default;
  // Replaces `copy` by `kept` in the way `kind` says.
  virtual LinkResult Link(LinkKind kind, const IdentifiedFile& kept, const IdentifiedFile& copy) = 0;
  // What the file is now (not following a symbolic link); nullopt when it cannot be read.
  virtual std::optional<ZwilFileIdentity> ReadIdentity(const FileRef& file) = 0;
};

// A copy that was left as it was, and why.
struct LinkFailure {
  FileRef file;
  LinkResult result;
};

// The message that names the copies left as they were, each with why: a head line, a line per
// file for the first few, then how many more. UTF-8, the paths' bytes as they are.
std::string LinkFailuresText(LinkKind kind, const std::vector<LinkFailure>& failures);

}  // namespace zwil
