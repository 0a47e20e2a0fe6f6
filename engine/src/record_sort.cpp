#include "record_sort.h"

#include <algorithm>
#include <cstdint>
#include <string_view>
#include <unordered_map>

namespace zwil {
namespace {

struct SortKey {
  std::uint32_t nameRank;
  std::uint32_t position;  // the present order, which decides between equal records
  std::int64_t size;
  std::uint32_t crc;
  bool failed;
  FileEntry* entry;
};

bool KeyLess(const SortKey& a, const SortKey& b) {
  if (a.nameRank != b.nameRank) return a.nameRank < b.nameRank;
  if (a.size != b.size) return a.size < b.size;
  if (a.crc != b.crc) return a.crc < b.crc;
  if (a.failed != b.failed) return a.failed < b.failed;
  return a.position < b.position;
}

}  // namespace

std::vector<std::uint32_t> SortInRecordOrder(std::vector<FileEntry*>& entries) {
  if (entries.empty()) return {};
  // Number the distinct folded names in the order met.
  std::unordered_map<std::string_view, std::uint32_t> nameIds;
  nameIds.reserve(entries.size());
  std::vector<std::string_view> names;
  std::vector<std::uint32_t> idOfEntry(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const auto [it, added] =
        nameIds.try_emplace(entries[i]->FoldedName, static_cast<std::uint32_t>(names.size()));
    if (added) names.push_back(it->first);
    idOfEntry[i] = it->second;
  }
  // Rank the names by their bytes (string_view compares as unsigned bytes, like strcmp).
  std::vector<std::uint32_t> byName(names.size());
  for (std::uint32_t id = 0; id < byName.size(); ++id) byName[id] = id;
  std::sort(byName.begin(), byName.end(),
            [&](std::uint32_t a, std::uint32_t b) { return names[a] < names[b]; });
  std::vector<std::uint32_t> rankOfId(names.size());
  for (std::uint32_t rank = 0; rank < byName.size(); ++rank) rankOfId[byName[rank]] = rank;
  nameIds = {};

  std::vector<SortKey> keys(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const FileEntry& e = *entries[i];
    keys[i] = {rankOfId[idOfEntry[i]],
               static_cast<std::uint32_t>(i),
               e.Size,
               e.Crc,
               e.ChecksumFailed,
               entries[i]};
  }
  std::sort(keys.begin(), keys.end(), KeyLess);
  std::vector<std::uint32_t> ranks(entries.size());
  for (std::size_t i = 0; i < entries.size(); ++i) {
    entries[i] = keys[i].entry;
    ranks[i] = keys[i].nameRank;
  }
  return ranks;
}

}  // namespace zwil
