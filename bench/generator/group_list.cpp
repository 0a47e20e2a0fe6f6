/*
 * Sorts lists of path groups and converts them to and from text, one line a group. Reading keeps
 * the order of the lines and does not sort, so comparing with a canonical list needs text written
 * from one.
 */
#include "group_list.h"

#include <algorithm>
#include <istream>
#include <ostream>

namespace zwil::bench {

void Canonicalize(GroupList& groups) {
  // Paths go first: groups compare by their paths in order.
  for (Group& group : groups) std::sort(group.begin(), group.end());
  std::sort(groups.begin(), groups.end());
}

void WriteGroupList(std::ostream& out, const GroupList& groups) {
  for (const Group& group : groups) {
    for (std::size_t i = 0; i < group.size(); ++i) out << (i == 0 ? "" : "\t") << group[i];
    out << '\n';
  }
}

GroupList ReadGroupList(std::istream& in) {
  GroupList groups;
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    Group group;
    std::size_t start = 0;
    for (std::size_t tab; (tab = line.find('\t', start)) != std::string::npos; start = tab + 1) {
      group.push_back(line.substr(start, tab - start));
    }
    // The rest after the last tab, or the whole line if it has none.
    group.push_back(line.substr(start));
    groups.push_back(std::move(group));
  }
  return groups;
}

std::size_t FileCount(const GroupList& groups) {
  std::size_t count = 0;
  for (const Group& group : groups) count += group.size();
  return count;
}

}  // namespace zwil::bench
