// The one-line progress display zwil-cli keeps on a terminal while it searches.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace zwil::cli {

// "files N, duplicates M  DIRECTORY", where DIRECTORY is the engine's listing pattern of the
// directory entered last (SearchInfo::SearchPath) without its "*.*", escaped. The line is at
// most `columns` - 1 columns wide, so that it never wraps on a terminal that wide: a directory
// too long for the room left keeps its end behind "...", and a line with no room for it drops
// it, then the counts' end. Widths of characters are those of the current locale.
std::string ProgressLine(std::uint32_t files, std::uint32_t duplicates,
                         std::string_view listingPattern, std::size_t columns);

// The columns `text` takes on a terminal in the current locale; a byte that starts no valid
// character counts as one column, as a terminal shows one replacement mark for it.
std::size_t DisplayWidth(std::string_view text);

}  // namespace zwil::cli
