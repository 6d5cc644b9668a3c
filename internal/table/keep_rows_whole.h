#pragma once

#include <span>
#include <vector>

#include "internal/table/laid_out_cells.h"
#include "internal/table/text_table.h"

namespace orvo::table {

// A text cell is cut with "…" to no fewer than this many cells (seven
// characters and the ellipsis): below that a name or a host can no longer be
// told from its neighbours, and leaving a column out serves better.
constexpr int kLeastTextWidth = 8;

// One column as the keep-rows-whole rule sees it.
struct WholeRowColumn {
  int heading = 0;  // cells of its heading, never cut
  int widest = 0;   // its widest cell, heading included
  int gap = 0;      // cells of padding its cells take beside their text
  ColumnFit fit;
};

// The content width of each column in `width` cells, 0 for a column left
// out. Columns are left out, highest rank first (never the last one left),
// until the others fit with their text cells at the least width (or at
// their heading, when that is wider); then the widest text columns give up
// one cell at a time, the leftmost of equals. The last column's gap may
// fall past the edge. When nothing but the columns of rank 0 (or the last
// one) remain and even they do not fit, they are cut to the width, headings
// included: there is no other way left to stay inside it.
std::vector<int> KeepRowsWholeWidths(std::span<const WholeRowColumn> columns, int width);

// Applies the rule to the measured cells of `table` when they are wider than
// its keepWidth: the columns left out leave `laid` and cells wider than their
// column are cut and measured, each cut text once; every line is to be cut
// to keepWidth, which takes the padding after the last cell where that is
// all that is left to give. Returns the width the columns are then fitted
// to: the table's fitWidth, or 0 (their natural width, within keepWidth but
// for that padding) when the rows fill keepWidth.
int KeepRowsWhole(const TextTable& table, LaidOutCells& laid);

}  // namespace orvo::table
