/*
 * Takes the first full measure of a table: every column is shown and no cell is cut, and the
 * measures lie row after row, so that cell (r, c) is at r * dataColumns + c.
 */
#include "internal/table/laid_out_cells.h"

#include <algorithm>

namespace orvo::table {

LaidOutCells MeasureCells(const TextTable& table) {
  LaidOutCells laid;
  // A span, not a copy: the table's rows must stay in place while the result is used.
  laid.rows = table.store.rows;
  laid.dataColumns = static_cast<std::size_t>(table.store.columnCount);
  laid.shown.resize(std::max(table.headers.size(), laid.dataColumns));
  for (std::size_t c = 0; c < laid.shown.size(); ++c) laid.shown[c] = c;
  laid.headerTexts = table.headers;
  laid.headers.reserve(table.headers.size());
  for (const std::string& header : table.headers) laid.headers.push_back(MeasureCell(header));
  const std::size_t rows = table.store.rows.size();
  laid.cells.resize(rows * laid.dataColumns);
  for (std::size_t r = 0; r < rows; ++r) {
    for (std::size_t c = 0; c < laid.dataColumns; ++c) {
      laid.cells[r * laid.dataColumns + c] = MeasureCell(table.store.Cell(r, c));
    }
  }
  laid.cutWidth = table.fitWidth;
  return laid;
}

}  // namespace orvo::table
