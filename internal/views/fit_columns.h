#pragma once

#include <span>
#include <vector>

namespace orvo::views {

// A text cell is shortened with "…" to no fewer than this many cells (seven
// characters and the ellipsis): below that a name or a host can no longer be
// told from its neighbours, and leaving a column out serves better.
constexpr int kLeastTextWidth = 8;

// Cells of space after every cell of the machine table.
constexpr int kCellGap = 2;

// One column of the machine table, as the fitting sees it.
struct FitColumn {
  int heading = 0;  // cells of its heading, never cut
  int widest = 0;   // its widest cell, heading included
  // Text cells (names, datastores, hosts) may be shortened; status labels and
  // figures never are.
  bool text = false;
  // 0: always shown; otherwise the columns are left out from the highest
  // rank down.
  int leaveOutRank = 0;
};

// The content width of each column in a terminal `terminalColumns` wide, 0
// for a column left out. Columns are left out, highest rank first, until the
// others fit with their text cells at the least width (or at their heading,
// when that is wider); then the widest text columns give up one cell at a
// time. The last column's gap may fall past the edge. When nothing but the
// columns of rank 0 are left and even they do not fit, they are cut to the
// terminal, headings included: there is no other way left to stay inside it.
std::vector<int> FitColumns(std::span<const FitColumn> columns, int terminalColumns);

}  // namespace orvo::views
