#include "internal/views/fit_columns.h"

#include <algorithm>

namespace orvo::views {
namespace {

int leastWidth(const FitColumn& column) {
  if (!column.text) return column.widest;
  return std::max(column.heading, std::min(column.widest, kLeastTextWidth));
}

// Cells taken by the shown columns and the gaps between them.
int spanOf(std::span<const FitColumn> columns, const std::vector<int>& widths) {
  int cells = 0;
  int shown = 0;
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (widths[i] == 0) continue;
    cells += widths[i];
    ++shown;
  }
  return shown == 0 ? 0 : cells + kCellGap * (shown - 1);
}

}  // namespace

std::vector<int> FitColumns(std::span<const FitColumn> columns, int terminalColumns) {
  std::vector<int> least;
  for (const FitColumn& column : columns) least.push_back(std::max(1, leastWidth(column)));

  // Leave columns out until the rest fit at their least widths.
  std::vector<int> widths = least;
  while (spanOf(columns, widths) > terminalColumns) {
    std::size_t drop = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (widths[i] == 0 || columns[i].leaveOutRank == 0) continue;
      if (drop == columns.size() || columns[i].leaveOutRank > columns[drop].leaveOutRank) drop = i;
    }
    if (drop == columns.size()) break;
    widths[drop] = 0;
  }

  // What is left shows at its natural width, less what the text columns
  // must give up, the widest first (the leftmost of equals).
  for (std::size_t i = 0; i < columns.size(); ++i) {
    if (widths[i] != 0) widths[i] = std::max(1, columns[i].widest);
  }
  while (spanOf(columns, widths) > terminalColumns) {
    std::size_t narrow = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (!columns[i].text || widths[i] <= least[i]) continue;
      if (narrow == columns.size() || widths[i] > widths[narrow]) narrow = i;
    }
    if (narrow == columns.size()) break;
    --widths[narrow];
  }

  // Even the columns always shown do not fit: cut them to the terminal,
  // the widest first, as they can go no other way.
  while (spanOf(columns, widths) > terminalColumns) {
    std::size_t widest = columns.size();
    for (std::size_t i = 0; i < columns.size(); ++i) {
      if (widths[i] <= 1) continue;
      if (widest == columns.size() || widths[i] > widths[widest]) widest = i;
    }
    if (widest == columns.size()) break;
    --widths[widest];
  }
  return widths;
}

}  // namespace orvo::views
