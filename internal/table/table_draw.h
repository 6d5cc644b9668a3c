#pragma once

#include <optional>
#include <string>
#include <vector>

#include "internal/style/style.h"
#include "internal/table/table_cells.h"
#include "internal/table/text_table.h"

namespace orvo::table {

// What a layout learned about the cells, for the drawing to reuse.
struct LaidOutCells {
  std::vector<CellMeasure> headers;  // one per header
  std::vector<CellMeasure> cells;    // columnCount per data row, row after row
  // Under StyleScope::RowKind, the styles of the two kinds (absent when the
  // table has no cell of that kind); under StyleScope::Cell, nothing.
  std::optional<style::TextStyle> headerStyle;
  std::optional<style::TextStyle> dataStyle;
};

// Draws a table whose layout (columnWidths, dataRowHeights, the lengthened
// header list) is done, and finishes the text: every line padded to the
// widest, cut to the fit width, no LF at the end. Kept apart from the layout
// so that each half can be read on its own.
std::string DrawTable(const TextTable& table, const LaidOutCells& cells);

}  // namespace orvo::table
