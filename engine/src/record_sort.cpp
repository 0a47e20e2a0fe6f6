#include "record_sort.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <utility>

#include "name_table.h"

namespace zwil {
namespace {

// The record order between entries of one folded name.
bool LessBeyondName(const FileEntry* a, const FileEntry* b) {
  if (a->Size != b->Size) return a->Size < b->Size;
  if (a->Crc != b->Crc) return a->Crc < b->Crc;
  return a->ChecksumFailed < b->ChecksumFailed;
}

// How far ahead of its use an entry, and then its name, is fetched: the entries lie scattered
// over the search's memory, so each would otherwise cost a wait for memory.
constexpr std::size_t kEntryAhead = 16;
constexpr std::size_t kNameAhead = 8;

// Eight bytes of `name` from `from` on (zeros past its end), the first the most significant.
// Two names of different numbers order as those numbers; equal numbers settle nothing.
std::uint64_t EightBytes(std::string_view name, std::size_t from) {
  std::uint64_t bytes = 0;
  for (std::size_t i = from; i < from + 8; ++i) {
    bytes <<= 8;
    if (i < name.size()) bytes |= static_cast<unsigned char>(name[i]);
  }
  return bytes;
}

}  // namespace

std::vector<std::uint32_t> SortInRecordOrder(std::vector<FileEntry*>& entries,
                                             bool onlyNamesDiffer) {
  RecordSorter sorter;
  return sorter.Sort(entries, onlyNamesDiffer);
}

const std::vector<std::uint32_t>& RecordSorter::Sort(std::vector<FileEntry*>& entries,
                                                     bool onlyNamesDiffer) {
  const std::size_t count = entries.size();
  // Number the distinct names in the order met; a name's tag is its number + 1 meanwhile, so
  // each entry and its name are read only in this one pass.
  names_.clear();
  nameOf_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kEntryAhead < count) __builtin_prefetch(entries[i + kEntryAhead]);
    if (i + kNameAhead < count) NameTable::Prefetch(entries[i + kNameAhead]->FoldedName);
    const char* name = entries[i]->FoldedName;
    std::uint32_t tag = NameTable::TagOf(name);
    if (tag == 0) {
      names_.push_back(name);
      tag = static_cast<std::uint32_t>(names_.size());
      NameTable::SetTag(name, tag);
    }
    nameOf_[i] = tag - 1;
  }
  for (const char* name : names_) NameTable::SetTag(name, 0);

  // Rank the names by their bytes (string_view compares as unsigned bytes, like strcmp). Most
  // comparisons are settled by the first sixteen bytes, kept beside each name's number, so
  // that the texts themselves are read only where those are alike.
  byName_.resize(names_.size());
  for (std::uint32_t id = 0; id < byName_.size(); ++id) {
    if (id + kNameAhead < byName_.size()) NameTable::Prefetch(names_[id + kNameAhead]);
    const std::string_view name = NameTable::ViewOf(names_[id]);
    byName_[id] = {EightBytes(name, 0), EightBytes(name, 8), id};
  }
  std::sort(byName_.begin(), byName_.end(), [&](const NameKey& a, const NameKey& b) {
    if (a.Leading != b.Leading) return a.Leading < b.Leading;
    if (a.Following != b.Following) return a.Following < b.Following;
    return NameTable::ViewOf(names_[a.Id]) < NameTable::ViewOf(names_[b.Id]);
  });
  rankOf_.resize(names_.size());
  for (std::uint32_t rank = 0; rank < byName_.size(); ++rank) rankOf_[byName_[rank].Id] = rank;

  // Place the entries by rank, in their present order within a rank.
  next_.assign(names_.size() + 1, 0);
  for (std::uint32_t& id : nameOf_) {
    id = rankOf_[id];
    ++next_[id + 1];
  }
  for (std::size_t rank = 1; rank < next_.size(); ++rank) next_[rank] += next_[rank - 1];
  sorted_.resize(count);
  ranks_.resize(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t place = next_[nameOf_[i]]++;
    sorted_[place] = entries[i];
    ranks_[place] = nameOf_[i];
  }
  // Within one name, the rest of the record order.
  for (std::size_t run = 0; run < count && !onlyNamesDiffer;) {
    std::size_t end = run + 1;
    while (end < count && ranks_[end] == ranks_[run]) ++end;
    if (end - run > 1 && !std::is_sorted(&sorted_[run], &sorted_[end], LessBeyondName)) {
      std::stable_sort(&sorted_[run], &sorted_[end], LessBeyondName);
    }
    run = end;
  }
  // The caller's array takes the sorted order; its old one is kept for the next sort.
  entries.swap(sorted_);
  return ranks_;
}

}  // namespace zwil
