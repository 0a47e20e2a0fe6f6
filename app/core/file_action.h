// The actions of the result grid's popup menu. The shell-verb actions carry the engine's verb
// index (ZWIL_VERB_*) as their value.
#pragma once

#include "zwilscan.h"

namespace zwil {

enum FileAction : int {
  faEdit = ZWIL_VERB_EDIT,    // hand the file to the desktop to edit
  faOpen = ZWIL_VERB_OPEN,    // ... to open
  faPrint = ZWIL_VERB_PRINT,  // ... to print
  faDelete = 5,               // delete, after a question
  faCopy = 6,                 // copy into a chosen directory
  faMove = 7,                 // move into a chosen directory
  faTrash = 8,                // move to the desktop's trash, after a question
};

constexpr bool IsShellVerb(FileAction action) {
  return action == faEdit || action == faOpen || action == faPrint;
}

// The actions after which a file is no longer where the search found it.
constexpr bool TakesFileAway(FileAction action) {
  return action == faDelete || action == faTrash || action == faMove;
}

// The actions that ask before each file.
constexpr bool AsksPerFile(FileAction action) {
  return action == faDelete || action == faTrash;
}

}  // namespace zwil
