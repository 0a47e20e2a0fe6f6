// The width of the result grid's modification-time column.
#pragma once

#include <QFont>

namespace zwil {

// The width the detailed forms give the time column.
inline constexpr int kTimeColumnDesignWidth = 100;

// The width a time column of the result grid needs to show every time text, "YYYY/MM/DD hh:mm",
// whole in `font`: the widest such text as the grid's cells draw it (from the cell's left edge,
// no margin) plus the grid line that the column's width includes; never less than
// kTimeColumnDesignWidth.
int TimeColumnWidth(const QFont& font);

}  // namespace zwil
