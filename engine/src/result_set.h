// The result set of a search: the duplicates in the order they are handed out, the cursor of
// the caller reading them record by record, and the numbered sets (each file with the number
// of its set).
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "file_entry.h"
#include "record_builder.h"
#include "zwilscan.h"

namespace zwil {

class ResultSet {
 public:
  using Sets = std::vector<std::vector<const FileEntry*>>;
  // One record of the numbered sets: the file and the number of its set (1-based).
  struct SetRecord {
    const FileEntry* Entry = nullptr;
    std::uint32_t SetNumber = 0;
  };
  // The numbered sets: for each file, in the order of the list, the file and its set's number.
  // Where the list is the results in their order, as in most searches, only the numbers are
  // kept, beside the results; valid while the results are not changed.
  class SetRecordList {
   public:
    class const_iterator {
     public:
      using iterator_category = std::input_iterator_tag;
      using value_type = SetRecord;
      using difference_type = std::ptrdiff_t;
      using pointer = void;
      using reference = SetRecord;
      const_iterator(const SetRecordList& list, std::size_t index) : list_(&list), index_(index) {}
      SetRecord operator*() const { return (*list_)[index_]; }
      const_iterator& operator++() {
        ++index_;
        return *this;
      }
      const_iterator operator++(int) {
        const_iterator before = *this;
        ++index_;
        return before;
      }
      bool operator==(const const_iterator&) const = default;

     private:
      const SetRecordList* list_;
      std::size_t index_;
    };
    using value_type = SetRecord;

    std::size_t size() const { return numbers_.size(); }
    bool empty() const { return numbers_.empty(); }
    SetRecord operator[](std::size_t index) const {
      return {ordered_.empty() ? (*results_)[index] : ordered_[index], numbers_[index]};
    }
    const_iterator begin() const { return {*this, 0}; }
    const_iterator end() const { return {*this, size()}; }

   private:
    friend class ResultSet;
    const std::vector<const FileEntry*>* results_ = nullptr;  // the files, where in order
    std::vector<const FileEntry*> ordered_;                   // else the files of the list
    std::vector<std::uint32_t> numbers_;
  };

  // The results, for the grouping to add to. Count() does not follow changes made here: the
  // grouping tells them with CountAdded.
  std::vector<const FileEntry*>& Entries() { return entries_; }
  const std::vector<const FileEntry*>& Entries() const { return entries_; }
  // Adds one result.
  void Append(const FileEntry& entry) {
    entries_.push_back(&entry);
    count_.store(entries_.size());
  }
  // Counts `added` results added through Entries(); safe from several threads at once.
  void CountAdded(std::size_t added) { count_.fetch_add(added); }
  // The results counted; safe to ask while another thread adds to them.
  std::size_t Count() const { return count_.load(); }

  // Moves the cursor to the first result.
  void Rewind() { cursor_ = 0; }
  // Builds the record at the cursor into `out` and advances; false at the end.
  bool Next(DuplicatedFileInfo& out);

  // Numbers the results as sets: a new set begins where `startsSet(previous, entry)` says so.
  template <typename StartsSet>
  void NumberRuns(StartsSet startsSet);
  // Numbers the results as sets of `sizes` files each, in order; false, numbering nothing,
  // where the sizes do not add up to the results.
  bool NumberSetsOfSizes(const std::vector<std::uint32_t>& sizes);
  // Numbers `sets` in their order, replacing the set records.
  void NumberSets(const Sets& sets);
  void ClearSets();
  const SetRecordList& SetRecords() const { return setRecords_; }
  std::uint32_t SetCount() const { return setCount_; }

  // Forgets the results, the cursor and the sets.
  void Clear();
  // "zwilscan::Results: ..." with the numbers of results, sets and set records.
  std::string DebugLine() const;

 private:
  std::vector<const FileEntry*> entries_;
  std::atomic<std::size_t> count_{0};
  std::size_t cursor_ = 0;
  // The caller's thread builds the records it reads.
  RecordBuilder records_;
  SetRecordList setRecords_;
  std::uint32_t setCount_ = 0;
};

template <typename StartsSet>
void ResultSet::NumberRuns(StartsSet startsSet) {
  ClearSets();
  setRecords_.results_ = &entries_;
  setRecords_.numbers_.reserve(entries_.size());
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    if (i == 0 || startsSet(*entries_[i - 1], *entries_[i])) ++setCount_;
    setRecords_.numbers_.push_back(setCount_);
  }
}

}  // namespace zwil
