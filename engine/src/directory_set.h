// The directories a walk has listed, by identity. The identities are kept in one array with
// open addressing, so that adding one of a walk's many directories costs a probe into memory
// the set already has, rather than a node of its own.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/file_system.h"

namespace zwil {

class DirectorySet {
 public:
  // Adds `id`; false when it was in the set already. Throws std::bad_alloc.
  bool Insert(const platform::DirectoryIdentity& id);
  std::size_t Size() const { return size_; }

 private:
  void Grow();
  std::size_t PlaceOf(const platform::DirectoryIdentity& id) const;

  // A power of two of places, at most half of them used; the identity (0, 0) marks an empty
  // one, and is itself counted apart.
  std::vector<platform::DirectoryIdentity> places_;
  unsigned placeBits_ = 0;
  std::size_t size_ = 0;
  bool holdsEmptyIdentity_ = false;
};

}  // namespace zwil
