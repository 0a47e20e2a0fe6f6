// The plan of a benchmark tree: its directories and, for every file, the directory, the name,
// the size and the seed of the contents. Planning is separate from writing, so that the true
// groups come from the same plan the files are written from.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zwil::bench {

enum class Preset {
  Names,       // ~300,000 files of 0-100 bytes, many shared names and case variants
  Medium,      // ~100,000 files, ~1 GiB, long-tailed sizes, planted duplicates and near misses
  Lookalikes,  // ~6,000 files of one name and size, pairs of 3,000 different contents
  Twins,       // the medium tree twice, in a/ and b/: every file has a twin
  Renamed,     // the medium tree twice, the second copy's files under other names and places
};

std::optional<Preset> PresetFromName(std::string_view name);
std::string_view PresetName(Preset preset);

struct PlannedFile {
  std::uint32_t Directory = 0;  // index into TreePlan::Directories
  std::string Name;
  std::uint64_t Size = 0;
  std::uint64_t ContentSeed = 0;  // see file_contents.h
};

struct TreePlan {
  // Paths relative to the tree's top directory; entry 0 is the top directory itself ("").
  // A directory comes after its parent.
  std::vector<std::string> Directories;
  std::vector<PlannedFile> Files;

  // "directory/name" relative to the top directory.
  std::string RelativePath(const PlannedFile& file) const;
};

// The tree of `preset` with its file count multiplied by `scale`; one seed, one tree.
TreePlan PlanTree(Preset preset, double scale, std::uint64_t seed);

}  // namespace zwil::bench
