// Saves the files of a search's results as a JSON or CSV file, in the forms zwil-cli prints.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

#include "row_forms.h"

namespace zwil {

// Writes `rows` to `file` in `form` (see results::RowWriter; `attributesRead` false writes no
// sizes or times, `utcOffsetSeconds` shifts every time). The text goes to a new temporary file
// beside `file`, which replaces `file` only once it is written whole: on failure `file` is
// left as it was and no temporary remains. Returns the system's error, empty when written.
std::error_code ExportResults(const std::filesystem::path& file, results::RowForm form,
                              std::span<const results::ResultRow> rows, bool attributesRead,
                              std::int64_t utcOffsetSeconds);

}  // namespace zwil
