// A list of duplicate groups in one canonical order, as the manifests of a benchmark tree hold
// them: one group a line, its paths (relative to the tree's top directory) separated by tabs,
// paths sorted bytewise within a group and groups sorted bytewise.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

namespace zwil::bench {

using Group = std::vector<std::string>;
using GroupList = std::vector<Group>;

// Sorts the paths of every group and then the groups.
void Canonicalize(GroupList& groups);

void WriteGroupList(std::ostream& out, const GroupList& groups);
GroupList ReadGroupList(std::istream& in);

// Number of paths over all groups.
std::size_t FileCount(const GroupList& groups);

}  // namespace zwil::bench
