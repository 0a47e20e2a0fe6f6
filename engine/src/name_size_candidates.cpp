/*
 * One map lookup per arriving file decides whether it waits, releases the waiting first file along
 * with itself, or is checksummed alone.
 */
#include "name_size_candidates.h"

#include <functional>

#include "hash_combine.h"

namespace zwil {

std::size_t NameSizeCandidates::NameSizeKeyHash::operator()(const NameSizeKey& key) const {
  // Hashes the name's address, not its text, in step with the key's equality, which compares
  // pointers too.
  return CombineHash(std::hash<const char*>{}(key.FoldedName), std::hash<std::int64_t>{}(key.Size));
}

NameSizeCandidates::Arrival NameSizeCandidates::Add(const FileEntry& entry) {
  const auto [it, first] = files_.try_emplace(NameSizeKey{entry.FoldedName, entry.Size});
  ++counts_.Files;
  Pending& pending = it->second;
  Arrival arrival;
  if (first) {
    ++counts_.NamesAndSizes;
    // Map nodes stay put when the table rehashes, so later arrivals leave this pointer valid.
    arrival.FirstOfNameAndSize = &pending;  // unique so far: read only if a second one arrives
    return arrival;
  }
  // Of three files alike, the second returns the first and sets Done; the third gets only
  // ChecksumThis, and Repeated stays 1.
  if (!pending.Done) {
    ++counts_.Repeated;
    pending.Done = true;
    arrival.EarlierToChecksum = pending.Waiting;
  }
  arrival.ChecksumThis = true;
  return arrival;
}

void NameSizeCandidates::Clear() {
  files_.clear();
  counts_ = {};
}

std::string NameSizeCandidates::DebugLine() const {
  return "zwilscan::Index: " + std::to_string(counts_.Files) + " files, " +
         std::to_string(counts_.NamesAndSizes) + " names and sizes, " +
         std::to_string(counts_.Repeated) + " repeated";
}

}  // namespace zwil
