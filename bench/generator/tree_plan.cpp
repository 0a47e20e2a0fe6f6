#include "tree_plan.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "name_vocabulary.h"
#include "random_source.h"

namespace zwil::bench {
namespace {

constexpr std::uint64_t kMiB = 1024 * 1024;
// Deepest directory level below the top; with names of at most ~20 bytes a path stays far
// inside 260 bytes.
constexpr std::uint32_t kMaxDepth = 5;

std::size_t Scaled(double count, double scale) {
  return std::max<std::size_t>(1, static_cast<std::size_t>(std::llround(count * scale)));
}

// Builds a random nested directory tree of `count` directories (the top one included).
void PlanDirectories(TreePlan& plan, RandomSource& random, std::size_t count) {
  std::vector<std::uint32_t> parents{0};
  std::vector<std::uint32_t> depths{0};
  plan.Directories = {""};
  for (std::uint32_t i = 1; i < count; ++i) {
    auto parent = static_cast<std::uint32_t>(random.Below(i));
    while (depths[parent] >= kMaxDepth) parent = parents[parent];
    const std::string name = DirectoryName(random, i, 0.05);
    const std::string& above = plan.Directories[parent];
    plan.Directories.push_back(above.empty() ? name : above + "/" + name);
    parents.push_back(parent);
    depths.push_back(depths[parent] + 1);
  }
}

// Places files in random directories, never two of one exact name in one directory.
class FilePlacer {
 public:
  FilePlacer(TreePlan& plan, RandomSource& random) : plan_(plan), random_(random) {}

  void Add(const std::string& name, std::uint64_t size, std::uint64_t contentSeed) {
    std::uint32_t directory = 0;
    do {
      directory = static_cast<std::uint32_t>(random_.Below(plan_.Directories.size()));
    } while (!taken_.insert(std::to_string(directory) + "/" + name).second);
    plan_.Files.push_back(PlannedFile{directory, name, size, contentSeed});
  }

 private:
  TreePlan& plan_;
  RandomSource& random_;
  std::unordered_set<std::string> taken_;
};

void PlanNames(TreePlan& plan, RandomSource& random, double scale) {
  const std::size_t fileCount = Scaled(300'000, scale);
  PlanDirectories(plan, random, Scaled(10'000, scale));

  // A pool of names that many files share; a name drawn from the low end of the pool is drawn
  // more often, so group sizes range from two to dozens.
  std::vector<std::string> pool;
  std::unordered_set<std::string> folded;
  const std::size_t poolSize = fileCount / 6 + 1;
  while (pool.size() < poolSize) {
    std::string name = CommonFileName(random, 0.08);
    if (folded.insert(FoldAscii(name)).second) pool.push_back(std::move(name));
  }

  FilePlacer placer(plan, random);
  std::uint64_t serial = 0;
  while (plan.Files.size() < fileCount) {
    const std::uint64_t size = random.Between(0, 100);
    if (random.Chance(0.7)) {
      const double skew = random.Real();
      const auto index = static_cast<std::size_t>(static_cast<double>(pool.size()) * skew * skew);
      std::string name = pool[index];
      if (random.Chance(0.25)) name = CaseVariant(random, name);
      // Half of the files of one name and size share their contents.
      const std::uint64_t seed = random.Chance(0.5) ? (index << 8 | size) : random.Next();
      placer.Add(name, size, seed);
    } else {
      placer.Add(UniqueFileName(random, serial++, 0.05), size, random.Next());
    }
  }
}

// Sizes of the medium tree: mostly a few KiB, a long tail up to 40 MiB.
std::uint64_t MediumSize(RandomSource& random, double tailShare) {
  if (random.Chance(tailShare)) {
    return static_cast<std::uint64_t>(random.LogUniform(1.0 * kMiB, 40.0 * kMiB));
  }
  const double size = 1100.0 * std::exp(1.5 * random.Normal());
  return static_cast<std::uint64_t>(std::min(size, 1.0 * kMiB));
}

void PlanMedium(TreePlan& plan, RandomSource& random, double scale) {
  const std::size_t fileCount = Scaled(100'000, scale);
  PlanDirectories(plan, random, Scaled(4'000, scale));
  FilePlacer placer(plan, random);
  std::uint64_t serial = 0;
  while (plan.Files.size() < fileCount) {
    if (!random.Chance(0.06)) {
      placer.Add(UniqueFileName(random, serial++, 0.05), MediumSize(random, 0.0004), random.Next());
      continue;
    }
    // A planted group: copies under one name (some in other cases), and often files of that
    // name with another size, or with the same size and other contents.
    const std::string name = UniqueFileName(random, serial++, 0.05);
    const std::uint64_t size = MediumSize(random, 0.002);
    const std::uint64_t seed = random.Next();
    for (std::uint64_t copy = random.Between(2, 4); copy > 0; --copy) {
      placer.Add(random.Chance(0.2) ? CaseVariant(random, name) : name, size, seed);
    }
    if (random.Chance(0.4)) {
      for (std::uint64_t other = random.Between(1, 2); other > 0; --other) {
        std::uint64_t otherSize = MediumSize(random, 0.0);
        if (otherSize == size) ++otherSize;
        placer.Add(name, otherSize, random.Next());
      }
    }
    if (random.Chance(0.35)) {
      // Same name and size, other contents; two of them share theirs half of the time.
      const std::uint64_t count = random.Between(1, 2);
      const std::uint64_t otherSeed = random.Next();
      const bool shared = random.Chance(0.5);
      for (std::uint64_t other = 0; other < count; ++other) {
        placer.Add(name, size, shared ? otherSeed : random.Next());
      }
    }
  }
}

// What a backup of several machines holds many of: files of one name and size, such as the
// .DS_Store files of 6,148 bytes, whose contents differ, yet most of which have one twin.
void PlanLookalikes(TreePlan& plan, RandomSource& random, double scale) {
  const std::size_t pairs = Scaled(3'000, scale);
  PlanDirectories(plan, random, 2 * pairs + 1);
  FilePlacer placer(plan, random);
  for (std::size_t pair = 0; pair < pairs; ++pair) {
    const std::uint64_t seed = random.Next();
    for (int copy = 0; copy < 2; ++copy) placer.Add(".DS_Store", 6148, seed);
  }
}

// The medium tree copied into two directories, a/ and b/: the files of b/ are those of a/, in
// the same places. Returns the number of directories of one copy.
std::uint32_t PlanTwoCopies(TreePlan& plan, RandomSource& random, double scale) {
  TreePlan single;
  PlanMedium(single, random, scale);
  plan.Directories = {""};
  for (const char* copy : {"a", "b"}) {
    for (const std::string& directory : single.Directories) {
      plan.Directories.push_back(directory.empty() ? copy : std::string(copy) + "/" + directory);
    }
  }
  const auto perCopy = static_cast<std::uint32_t>(single.Directories.size());
  plan.Files.reserve(2 * single.Files.size());
  for (std::uint32_t copy = 0; copy < 2; ++copy) {
    for (const PlannedFile& file : single.Files) {
      PlannedFile& twin = plan.Files.emplace_back(file);
      twin.Directory = 1 + copy * perCopy + file.Directory;
    }
  }
  return perCopy;
}

// Every file twice, with one name, size and contents, so that reading and comparing contents is
// all the work there is.
void PlanTwins(TreePlan& plan, RandomSource& random, double scale) {
  PlanTwoCopies(plan, random, scale);
}

// Every file twice, the second copy under a name no file of a/ has, in a random directory of
// b/: a search that pairs files by name finds none of the twins, one that compares bytes must
// read every file.
void PlanRenamed(TreePlan& plan, RandomSource& random, double scale) {
  const std::uint32_t perCopy = PlanTwoCopies(plan, random, scale);
  const std::size_t perCopyFiles = plan.Files.size() / 2;
  for (std::size_t i = perCopyFiles; i < plan.Files.size(); ++i) {
    PlannedFile& file = plan.Files[i];
    // The medium tree used fewer serials than it has files: these are all new, and unique.
    file.Name = UniqueFileName(random, i, 0.05);
    file.Directory = 1 + perCopy + static_cast<std::uint32_t>(random.Below(perCopy));
  }
}

}  // namespace

std::optional<Preset> PresetFromName(std::string_view name) {
  if (name == "names") return Preset::Names;
  if (name == "medium") return Preset::Medium;
  if (name == "lookalikes") return Preset::Lookalikes;
  if (name == "twins") return Preset::Twins;
  if (name == "renamed") return Preset::Renamed;
  return std::nullopt;
}

std::string_view PresetName(Preset preset) {
  switch (preset) {
    case Preset::Names:
      return "names";
    case Preset::Medium:
      return "medium";
    case Preset::Lookalikes:
      return "lookalikes";
    case Preset::Twins:
      return "twins";
    case Preset::Renamed:
      return "renamed";
  }
  return "";
}

std::string TreePlan::RelativePath(const PlannedFile& file) const {
  const std::string& directory = Directories[file.Directory];
  return directory.empty() ? file.Name : directory + "/" + file.Name;
}

TreePlan PlanTree(Preset preset, double scale, std::uint64_t seed) {
  TreePlan plan;
  RandomSource random(seed);
  switch (preset) {
    case Preset::Names:
      PlanNames(plan, random, scale);
      break;
    case Preset::Medium:
      PlanMedium(plan, random, scale);
      break;
    case Preset::Lookalikes:
      PlanLookalikes(plan, random, scale);
      break;
    case Preset::Twins:
      PlanTwins(plan, random, scale);
      break;
    case Preset::Renamed:
      PlanRenamed(plan, random, scale);
      break;
  }
  return plan;
}

}  // namespace zwil::bench
