// zwil-bench-tree: writes a seeded benchmark tree and the manifests of its true groups.
//
//   zwil-bench-tree --preset names|medium|lookalikes|twins|renamed [--scale S] [--seed N] OUT
//
// OUT/tree is the tree; OUT/manifest-name.txt, manifest-size.txt, manifest-content.txt and
// manifest-bytes.txt list the groups each criterion must find (see group_list.h);
// OUT/tree-info.txt tells the preset, scale, seed and counts.
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

#include "tree_plan.h"
#include "tree_writer.h"
#include "true_groups.h"

namespace {

using namespace zwil::bench;

constexpr const char* kUsage =
    "usage: zwil-bench-tree --preset names|medium|lookalikes|twins|renamed [--scale S] [--seed N]"
    " OUT\n";

int Fail(const std::string& message) {
  std::cerr << "zwil-bench-tree: " << message << "\n";
  return 1;
}

}  // namespace

// Plans the whole tree in memory, then writes the tree, the manifests and the info file in that
// order. Returns 2 with the usage text for a malformed command line, 1 through Fail for a bad
// value or a failed step, and 0 otherwise.
int main(int argc, char** argv) {
  std::optional<Preset> preset;
  double scale = 1.0;
  std::uint64_t seed = 1;
  std::string out;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    // An option given last has no value: it then matches no branch, since the path branch refuses
    // a leading '-', and ends in the usage text.
    const bool hasValue = i + 1 < argc;
    if (argument == "--preset" && hasValue) {
      preset = PresetFromName(argv[++i]);
      if (!preset) return Fail(std::string("unknown preset ") + argv[i] + "\n" + kUsage);
    } else if (argument == "--scale" && hasValue) {
      char* end = nullptr;
      scale = std::strtod(argv[++i], &end);
      // strtod leaves end at the first character it could not use, so "0.5x" is refused. The form
      // !(scale > 0.0) also refuses NaN, which scale <= 0.0 would let through.
      if (*end != '\0' || !(scale > 0.0) || scale > 100.0) return Fail("bad scale");
    } else if (argument == "--seed" && hasValue) {
      char* end = nullptr;
      seed = std::strtoull(argv[++i], &end, 10);
      if (*end != '\0') return Fail("bad seed");
    } else if (!argument.empty() && argument[0] != '-' && out.empty()) {
      out = argument;
    } else {
      std::cerr << kUsage;
      return 2;
    }
  }
  if (!preset || out.empty()) {
    std::cerr << kUsage;
    return 2;
  }
  // mkdir makes only the last component, so the parents of OUT must exist already.
  if (::mkdir(out.c_str(), 0755) != 0 && errno != EEXIST) {
    return Fail("cannot make " + out + ": " + std::strerror(errno));
  }

  // The manifests are worked out from this same plan, not by reading the written files back.
  const TreePlan plan = PlanTree(*preset, scale, seed);
  std::string error;
  if (!WriteTree(plan, out + "/tree", error)) return Fail(error);

  std::uint64_t bytes = 0;
  for (const PlannedFile& file : plan.Files) bytes += file.Size;
  for (Criterion criterion :
       {Criterion::Name, Criterion::Size, Criterion::Content, Criterion::Bytes}) {
    const std::string path = out + "/manifest-" + std::string(CriterionName(criterion)) + ".txt";
    std::ofstream manifest(path, std::ios::binary);
    WriteGroupList(manifest, TrueGroups(plan, criterion));
    // Flushing pushes out buffered text so that a write error shows here. A manifest that could
    // not be opened is caught too, as its stream has already failed.
    if (!manifest.flush()) return Fail("cannot write " + path);
  }
  std::ofstream info(out + "/tree-info.txt");
  info << "preset " << PresetName(*preset) << "\nscale " << scale << "\nseed " << seed << "\nfiles "
       << plan.Files.size() << "\ndirectories " << plan.Directories.size() << "\nbytes " << bytes
       << "\n";
  if (!info.flush()) return Fail("cannot write " + out + "/tree-info.txt");
  std::cout << "zwil-bench-tree: " << plan.Files.size() << " files, " << plan.Directories.size()
            << " directories, " << bytes << " bytes in " << out << "/tree\n";
  return 0;
}
