#include "record_sort.h"

#include <algorithm>
#include <cstdint>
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

}  // namespace

void SortInRecordOrder(std::vector<FileEntry*>& entries) {
  // The distinct names, in the order met; a name's tag is its number + 1 meanwhile.
  std::vector<const char*> names;
  for (const FileEntry* entry : entries) {
    if (NameTable::TagOf(entry->FoldedName) == 0) {
      names.push_back(entry->FoldedName);
      NameTable::SetTag(entry->FoldedName, static_cast<std::uint32_t>(names.size()));
    }
  }
  // Rank the names by their bytes (string_view compares as unsigned bytes, like strcmp); a
  // name's tag becomes its rank + 1.
  std::sort(names.begin(), names.end(), [](const char* a, const char* b) {
    return NameTable::ViewOf(a) < NameTable::ViewOf(b);
  });
  for (std::size_t rank = 0; rank < names.size(); ++rank) {
    NameTable::SetTag(names[rank], static_cast<std::uint32_t>(rank + 1));
  }
  // Place the entries by rank, in their present order within a rank.
  std::vector<std::size_t> next(names.size() + 1, 0);
  for (const FileEntry* entry : entries) ++next[NameTable::TagOf(entry->FoldedName)];
  std::size_t position = 0;
  for (std::size_t& slot : next) position += std::exchange(slot, position);
  std::vector<FileEntry*> sorted(entries.size());
  for (FileEntry* entry : entries) sorted[next[NameTable::TagOf(entry->FoldedName)]++] = entry;
  for (const char* name : names) NameTable::SetTag(name, 0);
  // Within one name, the rest of the record order.
  for (auto run = sorted.begin(); run != sorted.end();) {
    const auto end = std::find_if(run, sorted.end(), [&](const FileEntry* entry) {
      return entry->FoldedName != (*run)->FoldedName;
    });
    if (!std::is_sorted(run, end, LessBeyondName)) std::stable_sort(run, end, LessBeyondName);
    run = end;
  }
  entries.swap(sorted);
}

}  // namespace zwil
