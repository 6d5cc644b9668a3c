#pragma once

#include <string>

#include "internal/ui/text_table.h"

namespace orvo::ui {

// Draws a table whose layout (columnWidths, dataRowHeights, the lengthened
// header list) is done, and finishes the text: every line padded to the
// widest, cut to the fit width, no LF at the end. Kept apart from the layout
// so that each half can be read on its own.
std::string DrawTable(const TextTable& table);

}  // namespace orvo::ui
