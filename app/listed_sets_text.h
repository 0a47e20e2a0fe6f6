// How the window's messages name sets of duplicates: a head line, then one line per set, its
// first file's name and its number, for the first few sets, then how many more there are.
#pragma once

#include <QString>
#include <vector>

#include "results_session.h"

namespace zwil {

// How many sets a message names one by one.
inline constexpr std::size_t kListedSetsNamed = 10;

QString ListedSetsText(const char* head, const std::vector<ListedSet>& sets);

}  // namespace zwil
