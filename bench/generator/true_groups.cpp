/*
 * Works out the expected groups from the plan alone, without reading the disk. Each file gets a
 * key of name, size and contents in which the parts the criterion ignores are held constant; files
 * with equal keys gather in a map, and keys with at least two files become groups.
 */
#include "true_groups.h"

#include <map>
#include <tuple>

#include "file_contents.h"
#include "name_vocabulary.h"

namespace zwil::bench {

std::string_view CriterionName(Criterion criterion) {
  switch (criterion) {
    case Criterion::Name:
      return "name";
    case Criterion::Size:
      return "size";
    case Criterion::Content:
      return "content";
    case Criterion::Bytes:
      return "bytes";
  }
  return "";
}

GroupList TrueGroups(const TreePlan& plan, Criterion criterion) {
  using Key = std::tuple<std::string, std::uint64_t, std::uint64_t>;
  std::map<Key, Group> byKey;
  for (const PlannedFile& file : plan.Files) {
    // With Name, X.txt of 5 bytes and x.txt of 9 share the key (x.txt, 0, 0) and form a group;
    // with Size, the 5 and 9 part them.
    const std::uint64_t size = criterion == Criterion::Name ? 0 : file.Size;
    const bool byContents = criterion == Criterion::Content || criterion == Criterion::Bytes;
    const std::uint64_t contents = byContents ? ContentIdentity(file.ContentSeed, file.Size) : 0;
    // A generated tree has no hard links: every path is a file of its own.
    std::string name = criterion == Criterion::Bytes ? std::string() : FoldAscii(file.Name);
    byKey[Key{std::move(name), size, contents}].push_back(plan.RelativePath(file));
  }
  GroupList groups;
  for (auto& [key, members] : byKey) {
    // The members can be moved out because the map is not used again.
    if (members.size() > 1) groups.push_back(std::move(members));
  }
  Canonicalize(groups);
  return groups;
}

}  // namespace zwil::bench
