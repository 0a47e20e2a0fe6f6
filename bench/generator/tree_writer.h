// Writes a planned tree to disk.
#pragma once

#include <string>

#include "tree_plan.h"

namespace zwil::bench {

// Makes every directory and file of `plan` under `top` (which must not exist yet). Returns
// false with `error` set when the system refuses something.
bool WriteTree(const TreePlan& plan, const std::string& top, std::string& error);

}  // namespace zwil::bench
