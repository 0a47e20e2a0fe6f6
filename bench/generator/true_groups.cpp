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
  }
  return "";
}

GroupList TrueGroups(const TreePlan& plan, Criterion criterion) {
  using Key = std::tuple<std::string, std::uint64_t, std::uint64_t>;
  std::map<Key, Group> byKey;
  for (const PlannedFile& file : plan.Files) {
    const std::uint64_t size = criterion == Criterion::Name ? 0 : file.Size;
    const std::uint64_t contents =
        criterion == Criterion::Content ? ContentIdentity(file.ContentSeed, file.Size) : 0;
    byKey[Key{FoldAscii(file.Name), size, contents}].push_back(plan.RelativePath(file));
  }
  GroupList groups;
  for (auto& [key, members] : byKey) {
    if (members.size() > 1) groups.push_back(std::move(members));
  }
  Canonicalize(groups);
  return groups;
}

}  // namespace zwil::bench
