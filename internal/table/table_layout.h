#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace orvo::table {

// What one layout learns about a column before it gives the column a width.
struct ColumnMeasure {
  int widest = 0;      // widest cell, header included
  int median = 0;      // median width of the column's sample cells
  int extraWidth = 0;  // largest left-plus-right padding among its cell styles
  int styleWidth = 0;  // largest width setting among its cell styles; 0 if none
};

// The median as the layout uses it: 0 for no samples, the middle value of an
// odd count, the two middle values halved and rounded down for an even one.
int MedianWidth(std::vector<int> samples);
// The same, reordering the samples where they are instead of copying them.
int MedianWidthInPlace(std::span<int> samples);

// Column widths for a table fitted to `target` cells (0: its natural width),
// `borderAllowance` of them taken by vertical rules. Narrow columns are
// widened one cell at a time; wide ones narrowed in three passes (very wide
// columns, then columns far above their median, then the widest).
std::vector<int> FitColumnWidths(std::span<const ColumnMeasure> columns, int target, int borderAllowance);

// Lines a data cell needs at `contentWidth` cells (its column width less the
// padding): its line-feed-separated parts, each word-wrapped.
int CellLineCount(std::string_view text, int contentWidth);

}  // namespace orvo::table
