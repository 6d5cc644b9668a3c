#pragma once

#include <string>

#include "internal/table/laid_out_cells.h"
#include "internal/table/text_table.h"

namespace orvo::table {

// Draws the cells of a table whose layout (columnWidths, dataRowHeights) is
// done, and finishes the text: every line padded to the widest, cut to the
// cells' cut width, no LF at the end. Kept apart from the layout
// so that each half can be read on its own.
std::string DrawTable(const TextTable& table, const LaidOutCells& cells);

}  // namespace orvo::table
