// What a search asks of the file system: directory listings with their files' attributes, and
// the files whose contents the contents criterion reads (for checksums and proofs after the
// walk). The engine uses the system's;
// tests put a fake in its place to make listings, attributes and reads fail at will.
#pragma once

#include <memory>

#include "byte_proof.h"
#include "platform/file_system.h"

namespace zwil {

class SearchFileSystem {
 public:
  virtual ~SearchFileSystem() = default;

  // Opens the listing of the directory at `path`; with `parent` (a listing this file system
  // opened), as that listing's entry `name`. Never null: a listing that could not be opened
  // is not open and tells why. Called on the walk's thread.
  virtual std::unique_ptr<platform::DirectoryListing> OpenDirectory(
      const platform::DirectoryListing* parent, const char* name, const char* path) = 0;

  // The files read by the proof of equal contents. Used on the search thread.
  virtual ProofFileSource& ProofFiles() = 0;
};

// The operating system's file system.
SearchFileSystem& SystemFileSystem();

}  // namespace zwil
