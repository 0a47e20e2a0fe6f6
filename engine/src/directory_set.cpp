/*
 * Looks up an identity by linear probing, from its hashed place onward and wrapping around, until
 * the identity itself or an empty place turns up.
 */
#include "directory_set.h"

#include <cstdint>

namespace zwil {
namespace {

bool IsEmpty(const platform::DirectoryIdentity& id) {
  return id.Device == 0 && id.Inode == 0;
}

}  // namespace

std::size_t DirectorySet::PlaceOf(const platform::DirectoryIdentity& id) const {
  // Inode numbers run close together: a multiplication spreads them over the places, and the
  // top bits of the product are the best mixed.
  const std::uint64_t mixed =
      id.Inode * 0x9E3779B97F4A7C15ULL ^ (id.Device + 1) * 0xC2B2AE3D27D4EB4FULL;
  // With placeBits_ still 0 this would shift by 64, which is undefined, so Grow must have run
  // first.
  return static_cast<std::size_t>(mixed >> (64 - placeBits_));
}

bool DirectorySet::Insert(const platform::DirectoryIdentity& id) {
  if (IsEmpty(id)) {
    if (holdsEmptyIdentity_) return false;
    holdsEmptyIdentity_ = true;
    ++size_;
    return true;
  }
  // Growing first leaves empty places to end the probe: at 1024 places, the 513th identity gives
  // 1026 and doubles them.
  if ((size_ + 1) * 2 > places_.size()) Grow();
  const std::size_t mask = places_.size() - 1;
  for (std::size_t place = PlaceOf(id);; place = (place + 1) & mask) {
    if (places_[place] == id) return false;
    if (IsEmpty(places_[place])) {
      places_[place] = id;
      ++size_;
      return true;
    }
  }
}

void DirectorySet::Grow() {
  const unsigned bits = placeBits_ == 0 ? 10 : placeBits_ + 1;
  // Allocated before any member changes, so std::bad_alloc leaves the set intact.
  std::vector<platform::DirectoryIdentity> old(std::size_t{1} << bits);
  old.swap(places_);
  placeBits_ = bits;
  const std::size_t mask = places_.size() - 1;
  for (const platform::DirectoryIdentity& id : old) {
    if (IsEmpty(id)) continue;
    // The old identities are distinct, so only an empty place is sought.
    std::size_t place = PlaceOf(id);
    while (!IsEmpty(places_[place])) place = (place + 1) & mask;
    places_[place] = id;
  }
}

}  // namespace zwil
