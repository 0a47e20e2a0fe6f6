/*
 * Hands out the results one record at a time and numbers them as sets. Both numbering functions
 * drop the earlier sets first; NumberSetsOfSizes stores numbers alone and leaves the files in
 * entries_, while NumberSets keeps its own list of files.
 */
#include "result_set.h"

namespace zwil {

bool ResultSet::Next(DuplicatedFileInfo& out) {
  if (cursor_ >= entries_.size()) return false;
  // The entries lie scattered over the search's memory: fetch the ones read next early.
  if (cursor_ + 16 < entries_.size()) __builtin_prefetch(entries_[cursor_ + 16]);
  // Finding the texts means reading the entry itself, which the prefetch above asked for eight
  // calls earlier.
  if (cursor_ + 8 < entries_.size()) {
    const FileEntry& ahead = *entries_[cursor_ + 8];
    __builtin_prefetch(ahead.FileName);
    __builtin_prefetch(ahead.FoldedName);
    __builtin_prefetch(ahead.Directory);
  }
  records_.BuildDuplicatedFileInfo(out, *entries_[cursor_]);
  ++cursor_;
  return true;
}

bool ResultSet::NumberSetsOfSizes(const std::vector<std::uint32_t>& sizes) {
  ClearSets();
  std::size_t total = 0;
  for (const std::uint32_t size : sizes) total += size;
  // Sizes 2 and 3 over six results end here, with the earlier sets already gone.
  if (total != entries_.size()) return false;
  setRecords_.results_ = &entries_;
  setRecords_.numbers_.reserve(total);
  for (const std::uint32_t size : sizes) {
    ++setCount_;
    // Sizes 2 and 3 give the numbers 1 1 2 2 2.
    setRecords_.numbers_.insert(setRecords_.numbers_.end(), size, setCount_);
  }
  return true;
}

void ResultSet::NumberSets(const Sets& sets) {
  ClearSets();
  std::size_t total = 0;
  for (const auto& set : sets) total += set.size();
  setRecords_.ordered_.reserve(total);
  setRecords_.numbers_.reserve(total);
  for (const auto& set : sets) {
    ++setCount_;
    // Both arrays grow in step, since operator[] reads them at one index.
    setRecords_.ordered_.insert(setRecords_.ordered_.end(), set.begin(), set.end());
    setRecords_.numbers_.insert(setRecords_.numbers_.end(), set.size(), setCount_);
  }
}

void ResultSet::ClearSets() {
  setRecords_ = SetRecordList();
  setCount_ = 0;
}

void ResultSet::Clear() {
  // The swap releases the memory, which clear() would keep.
  std::vector<const FileEntry*>().swap(entries_);
  count_.store(0);
  cursor_ = 0;
  ClearSets();
}

std::string ResultSet::DebugLine() const {
  return "zwilscan::Results: " + std::to_string(entries_.size()) + " results, " +
         std::to_string(setCount_) + " sets, " + std::to_string(setRecords_.size()) +
         " set records";
}

}  // namespace zwil
