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

// A name's number with its first sixteen bytes as two numbers that order like the bytes.
struct NameKey {
  std::uint64_t Leading;
  std::uint64_t Following;
  std::uint32_t Id;
};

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
  const std::size_t count = entries.size();
  // Number the distinct names in the order met; a name's tag is its number + 1 meanwhile, so
  // each entry and its name are read only in this one pass.
  std::vector<const char*> names;
  std::vector<std::uint32_t> nameOf(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (i + kEntryAhead < count) __builtin_prefetch(entries[i + kEntryAhead]);
    if (i + kNameAhead < count) NameTable::Prefetch(entries[i + kNameAhead]->FoldedName);
    const char* name = entries[i]->FoldedName;
    std::uint32_t tag = NameTable::TagOf(name);
    if (tag == 0) {
      names.push_back(name);
      tag = static_cast<std::uint32_t>(names.size());
      NameTable::SetTag(name, tag);
    }
    nameOf[i] = tag - 1;
  }
  for (const char* name : names) NameTable::SetTag(name, 0);

  // Rank the names by their bytes (string_view compares as unsigned bytes, like strcmp). Most
  // comparisons are settled by the first sixteen bytes, kept beside each name's number, so
  // that the texts themselves are read only where those are alike.
  std::vector<NameKey> byName(names.size());
  for (std::uint32_t id = 0; id < byName.size(); ++id) {
    if (id + kNameAhead < byName.size()) NameTable::Prefetch(names[id + kNameAhead]);
    const std::string_view name = NameTable::ViewOf(names[id]);
    byName[id] = {EightBytes(name, 0), EightBytes(name, 8), id};
  }
  std::sort(byName.begin(), byName.end(), [&](const NameKey& a, const NameKey& b) {
    if (a.Leading != b.Leading) return a.Leading < b.Leading;
    if (a.Following != b.Following) return a.Following < b.Following;
    return NameTable::ViewOf(names[a.Id]) < NameTable::ViewOf(names[b.Id]);
  });
  std::vector<std::uint32_t> rankOf(names.size());
  for (std::uint32_t rank = 0; rank < byName.size(); ++rank) rankOf[byName[rank].Id] = rank;

  // Place the entries by rank, in their present order within a rank.
  std::vector<std::size_t> next(names.size() + 1, 0);
  for (std::uint32_t& id : nameOf) {
    id = rankOf[id];
    ++next[id + 1];
  }
  for (std::size_t rank = 1; rank < next.size(); ++rank) next[rank] += next[rank - 1];
  std::vector<FileEntry*> sorted(count);
  std::vector<std::uint32_t> ranks(count);
  for (std::size_t i = 0; i < count; ++i) {
    const std::size_t place = next[nameOf[i]]++;
    sorted[place] = entries[i];
    ranks[place] = nameOf[i];
  }
  // Within one name, the rest of the record order.
  for (std::size_t run = 0; run < count && !onlyNamesDiffer;) {
    std::size_t end = run + 1;
    while (end < count && ranks[end] == ranks[run]) ++end;
    if (end - run > 1 && !std::is_sorted(&sorted[run], &sorted[end], LessBeyondName)) {
      std::stable_sort(&sorted[run], &sorted[end], LessBeyondName);
    }
    run = end;
  }
  entries.swap(sorted);
  return ranks;
}

}  // namespace zwil
