/*
 * Carries out one action on one copy and puts the result into words. ActOnCopy turns both files
 * into paths and identities, makes the call that CopyActionCalls holds for the action, and returns
 * an ActionOutcome, which RefusalReason later explains. The link action also writes to the kept
 * file's record, so a caller must pass the same record on for the next copy of the set.
 */
#include "copy_action.h"

#include <cerrno>
#include <cstring>

#include "platform/trash.h"

namespace zwil::cli {

// The command line recognises its action options by these texts. None gives an empty text, which
// no option matches.
const char* ActionOption(CopyAction action) {
  switch (action) {
    case CopyAction::Delete:
      return "--delete";
    case CopyAction::Trash:
      return "--trash";
    case CopyAction::Link:
      return "--link";
    case CopyAction::Reflink:
      return "--reflink";
    case CopyAction::None:
      break;
  }
  return "";
}

const char* DoneText(CopyAction action) {
  switch (action) {
    case CopyAction::Delete:
      return "deleted";
    case CopyAction::Trash:
      return "moved to the trash";
    case CopyAction::Link:
      return "linked";
    case CopyAction::Reflink:
      return "reflinked";
    case CopyAction::None:
      break;
  }
  return "";
}

std::string NotDoneText(CopyAction action) {
  return std::string("not ") + DoneText(action);
}

ZwilFileIdentity IdentityOf(const SetFile& file) {
  return {.Device = file.device,
          .Inode = file.inode,
          .Size = file.size,
          .LastWriteTime = file.lastWriteTime,
          .ChangeTime = file.changeTime};
}

std::string RefusalReason(CopyAction action, const ActionOutcome& outcome) {
  switch (outcome.code) {
    case ZWIL_SAME_FILE:
      return "already one file with the kept file";
    case ZWIL_E_CHANGED:
      return "changed since the search";
    case ZWIL_E_CROSS_DEVICE:
      return "not on one file system with the kept file";
    case ZWIL_E_UNSUPPORTED:
      return action == CopyAction::Reflink ? "the file system cannot share blocks"
                                           : "the file system cannot make the link";
    case ZWIL_E_DIFFERS:
      return "the bytes differ now";
    case ZWIL_E_SYSTEM:
      // A failure of the trash call itself arrives with error 0 and gets the general wording; a
      // failed check before it can still bring an errno.
      if (outcome.error != 0) return std::strerror(outcome.error);
      return action == CopyAction::Trash ? "the trash did not take it" : "the system refused";
    default:
      return "refused (code " + std::to_string(outcome.code) + ")";
  }
}

CopyActionCalls CopyActionCalls::Engine() {
  return {.check = zwil_check_file,
          .deleteCopy = zwil_delete_copy,
          .linkCopy = zwil_link_copy,
          .shareBlocks = zwil_share_blocks,
          .trash = platform::MoveFileToTrash};
}

ActionOutcome ActOnCopy(CopyAction action, SetFile& kept, const SetFile& copy,
                        const CopyActionCalls& calls) {
  const std::string keptPath = FullPath(kept);
  const std::string copyPath = FullPath(copy);
  ZwilFileIdentity keptIdentity = IdentityOf(kept);
  const ZwilFileIdentity copyIdentity = IdentityOf(copy);
  // errno is read only after the one call that may have set it.
  const auto outcomeOf = [](std::int32_t code) {
    return ActionOutcome{code, code == ZWIL_E_SYSTEM ? errno : 0};
  };
  // Cleared after the paths are built, so a value left by earlier work cannot be reported as the
  // cause of this failure.
  errno = 0;
  switch (action) {
    case CopyAction::Delete:
      return outcomeOf(calls.deleteCopy(keptPath.c_str(), &keptIdentity, copyPath.c_str(),
                                        &copyIdentity));
    // linkCopy gets the kept identity by a non-const pointer and may update it. The change time is
    // copied back whatever the outcome.
    case CopyAction::Link: {
      const ActionOutcome outcome = outcomeOf(
          calls.linkCopy(keptPath.c_str(), &keptIdentity, copyPath.c_str(), &copyIdentity));
      // The new name moved the kept file's change time: the set's next copy checks the new one.
      kept.changeTime = keptIdentity.ChangeTime;
      return outcome;
    }
    case CopyAction::Reflink:
      return outcomeOf(
          calls.shareBlocks(keptPath.c_str(), &keptIdentity, copyPath.c_str(), &copyIdentity));
    case CopyAction::Trash: {
      // The kept file comes first: if it has changed or gone, the copy may be the last good one
      // and must not be moved. The first failed check ends the attempt before the trash is called.
      for (const auto& [path, identity] :
           {std::pair{&keptPath, static_cast<const ZwilFileIdentity*>(&keptIdentity)}, std::pair{&copyPath, &copyIdentity}}) {
        errno = 0;
        const std::int32_t checked = calls.check(path->c_str(), identity);
        if (checked != ZWIL_OK) return outcomeOf(checked);
      }
      // Both are the files proved: one device and inode is one file.
      if (copyIdentity.Inode != 0 && keptIdentity.Device == copyIdentity.Device &&
          keptIdentity.Inode == copyIdentity.Inode) {
        // Moving a second name of the kept file would free nothing. Inode 0 proves no identity, so
        // such files are not compared.
        return {ZWIL_SAME_FILE, 0};
      }
      if (calls.trash(copy.name.c_str(), copy.directory.c_str())) return {ZWIL_OK, 0};
      return {ZWIL_E_SYSTEM, 0};
    }
    case CopyAction::None:
      break;
  }
  // Reached for None: nothing was called and no file was touched.
  return {ZWIL_E_ARGUMENT, 0};
}

}  // namespace zwil::cli
