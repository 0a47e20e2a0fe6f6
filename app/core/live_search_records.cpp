/*
 * Holds one pair of engine records behind a mutex that every method keeps for its whole body, so a
 * Read on one thread never sees a record half written by a Poll or Store on another.
 */
#include "live_search_records.h"

#include <algorithm>
#include <cstring>

namespace zwil {

void LiveSearchRecords::Reset() {
  std::lock_guard guard(lock_);
  std::memset(records_.file.Directory, 0, sizeof records_.file.Directory);
  records_.info.FileCount = 0;
  records_.info.DuplicateCount = 0;
}

void LiveSearchRecords::Poll() {
  std::lock_guard guard(lock_);
  ZwilGetCurrentSearchResult(&records_.file);
  ZwilGetCurrentSearchInfo(&records_.info);
}

void LiveSearchRecords::PollInfo() {
  std::lock_guard guard(lock_);
  ZwilGetCurrentSearchInfo(&records_.info);
}

void LiveSearchRecords::Store(const DuplicatedFileInfo* file, const SearchInfo* info) {
  std::lock_guard guard(lock_);
  // A null pointer leaves that record as it was.
  if (file != nullptr) std::memcpy(&records_.file, file, sizeof records_.file);
  if (info != nullptr) std::memcpy(&records_.info, info, sizeof records_.info);
}

void LiveSearchRecords::LowerFileCount(std::uint32_t removed) {
  std::lock_guard guard(lock_);
  // Taking off the smaller number keeps the unsigned count from wrapping: with 3 files and 5
  // removed it drops by 3, to 0.
  records_.info.FileCount -= std::min(removed, records_.info.FileCount);
}

LiveSearchRecords::Copy LiveSearchRecords::Read() const {
  std::lock_guard guard(lock_);
  return records_;
}

}  // namespace zwil
