// The duplicate groups a correct search finds in a planned tree, for each criterion.
#pragma once

#include <string_view>

#include "group_list.h"
#include "tree_plan.h"

namespace zwil::bench {

enum class Criterion {
  Name,     // folded name (ASCII A-Z lowered)
  Size,     // folded name and size
  Content,  // folded name, size and bytes
  Bytes,    // size and bytes, whatever the names
};

std::string_view CriterionName(Criterion criterion);

// Every set of two or more files that share the criterion's key, in canonical order.
GroupList TrueGroups(const TreePlan& plan, Criterion criterion);

}  // namespace zwil::bench
