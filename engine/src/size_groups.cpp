#include "size_groups.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <tuple>
#include <unordered_map>
#include <utility>

#include "entry_store.h"

namespace zwil {
namespace {

// A file's place in the order met: four bytes each, since a search counts its files in 32 bits.
using Place = std::uint32_t;

// Keeps, of the files at `places` (in the order met, all of one size), the first name met of
// each distinct file.
void DropOtherNames(const std::vector<FileEntry*>& met, std::vector<Place>& places,
                    std::size_t& dropped) {
  struct Known {
    platform::FileIdentity Identity;
    Place At;
  };
  std::vector<Known> known;
  for (const Place at : places) {
    const platform::FileIdentity identity = EntryStore::StatusOf(*met[at]).Identity;
    if (identity.Known()) known.push_back({identity, at});
  }
  if (known.size() < 2) return;
  std::sort(known.begin(), known.end(), [](const Known& a, const Known& b) {
    return std::tie(a.Identity.Device, a.Identity.Inode, a.At) <
           std::tie(b.Identity.Device, b.Identity.Inode, b.At);
  });
  std::vector<Place> others;
  for (std::size_t i = 1; i < known.size(); ++i) {
    if (known[i].Identity == known[i - 1].Identity) others.push_back(known[i].At);
  }
  if (others.empty()) return;
  std::sort(others.begin(), others.end());
  std::erase_if(places,
                [&](Place at) { return std::binary_search(others.begin(), others.end(), at); });
  dropped += others.size();
}

}  // namespace

SizeGroups GroupBySize(const std::vector<FileEntry*>& met) {
  if (met.size() > std::numeric_limits<Place>::max()) throw std::length_error("too many files");
  SizeGroups groups;
  groups.Counted.Files = met.size();
  // The files by size, those of one size in the order met.
  std::vector<Place> bySize(met.size());
  std::iota(bySize.begin(), bySize.end(), Place{0});
  std::sort(bySize.begin(), bySize.end(), [&](Place a, Place b) {
    return met[a]->Size != met[b]->Size ? met[a]->Size < met[b]->Size : a < b;
  });
  // Each group with the place of its first file.
  std::vector<std::pair<Place, SizeGroups::Group>> found;
  std::vector<Place> places;
  for (std::size_t first = 0; first < bySize.size();) {
    const std::int64_t size = met[bySize[first]]->Size;
    std::size_t last = first + 1;
    while (last < bySize.size() && met[bySize[last]]->Size == size) ++last;
    if (last - first >= 2) {
      places.assign(bySize.begin() + static_cast<std::ptrdiff_t>(first),
                    bySize.begin() + static_cast<std::ptrdiff_t>(last));
      DropOtherNames(met, places, groups.Counted.OtherNames);
      if (places.size() >= 2) {
        ++groups.Counted.Groups;
        groups.Counted.Candidates += places.size();
        SizeGroups::Group group;
        group.reserve(places.size());
        for (const Place at : places) group.push_back(met[at]);
        if (size == 0) {
          groups.Empty = std::move(group);
        } else {
          found.emplace_back(places.front(), std::move(group));
        }
      }
    }
    first = last;
  }
  std::vector<Place>().swap(bySize);
  std::sort(found.begin(), found.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  groups.ToRead.reserve(found.size());
  for (auto& [at, group] : found) groups.ToRead.push_back(std::move(group));
  return groups;
}

void OrderByFirstMet(std::vector<std::vector<const FileEntry*>>& sets,
                     const std::vector<FileEntry*>& met) {
  // Only the first files of the sets are looked for among all the files met.
  std::unordered_map<const FileEntry*, std::size_t> firstOf;
  firstOf.reserve(sets.size());
  for (const auto& set : sets) firstOf.emplace(set.front(), 0);
  std::size_t place = 0;
  for (const FileEntry* entry : met) {
    if (const auto found = firstOf.find(entry); found != firstOf.end()) found->second = place;
    ++place;
  }
  std::sort(sets.begin(), sets.end(), [&](const auto& a, const auto& b) {
    return firstOf.at(a.front()) < firstOf.at(b.front());
  });
}

std::string SizeGroups::Counts::DebugLine() const {
  return "zwilscan::Sizes: " + std::to_string(Files) + " files, " + std::to_string(Groups) +
         " groups, " + std::to_string(Candidates) + " candidates, " + std::to_string(OtherNames) +
         " other names";
}

}  // namespace zwil
