// zwil-bench-check: compares the groups zwil-cli printed (plain form, read from standard input)
// with a manifest of a benchmark tree.
//
//   zwil-cli --match name TOP | zwil-bench-check TOP OUT/manifest-name.txt
//
// Prints "exact: G groups, F files" and exits 0 when they agree; otherwise prints how they
// differ, with a few examples, and exits 1.
#include <algorithm>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

#include "group_list.h"

namespace {

using namespace zwil::bench;

// Groups of zwil-cli's plain output: one path a line, a blank line between groups. Paths are
// made relative to `top`; `foreign` counts those outside it.
GroupList ReadPlainOutput(std::istream& in, const std::string& top, std::size_t& foreign) {
  const std::string prefix = top.back() == '/' ? top : top + "/";
  GroupList groups(1);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) {
      if (!groups.back().empty()) groups.emplace_back();
      continue;
    }
    if (line.compare(0, prefix.size(), prefix) == 0) {
      line.erase(0, prefix.size());
    } else {
      ++foreign;
    }
    groups.back().push_back(line);
  }
  if (groups.back().empty()) groups.pop_back();
  Canonicalize(groups);
  return groups;
}

void ShowSome(const char* title, const GroupList& groups) {
  if (groups.empty()) return;
  std::cout << "  " << title << " (" << groups.size() << "), for instance:\n";
  for (std::size_t i = 0; i < std::min<std::size_t>(groups.size(), 3); ++i) {
    std::cout << "   ";
    for (const auto& path : groups[i]) std::cout << " " << path;
    std::cout << "\n";
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: zwil-bench-check TOP MANIFEST < zwil-cli-output\n";
    return 2;
  }
  std::ifstream manifestFile(argv[2], std::ios::binary);
  if (!manifestFile) {
    std::cerr << "zwil-bench-check: cannot read " << argv[2] << "\n";
    return 2;
  }
  const GroupList expected = ReadGroupList(manifestFile);
  std::size_t foreign = 0;
  const GroupList found = ReadPlainOutput(std::cin, argv[1], foreign);
  if (found == expected && foreign == 0) {
    std::cout << "exact: " << found.size() << " groups, " << FileCount(found) << " files\n";
    return 0;
  }
  GroupList missing;
  GroupList unexpected;
  std::set_difference(expected.begin(), expected.end(), found.begin(), found.end(),
                      std::back_inserter(missing));
  std::set_difference(found.begin(), found.end(), expected.begin(), expected.end(),
                      std::back_inserter(unexpected));
  std::cout << "DIFFERENT: found " << found.size() << " groups of " << FileCount(found)
            << " files, the manifest has " << expected.size() << " groups of "
            << FileCount(expected) << " files";
  if (foreign != 0) std::cout << "; " << foreign << " paths outside " << argv[1];
  std::cout << "\n";
  ShowSome("groups missed", missing);
  ShowSome("groups not in the manifest", unexpected);
  return 1;
}
