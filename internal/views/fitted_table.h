#pragma once

#include <string>
#include <vector>

#include "internal/table/text_table.h"

namespace orvo::views {

// A column of the machine table: its heading and how it gives way to a narrow
// terminal (see FitColumn).
struct TableColumn {
  std::string heading;
  bool text = false;
  int leaveOutRank = 0;
  // Cells that name something apart (hosts): when cutting their ends would
  // make two different cells look alike, they are cut at their starts
  // instead ("…/a.xml", "…/b.xml").
  bool keepApart = false;
};

// The table's text for a terminal `terminalColumns` wide (0: no terminal).
// Where there is no terminal or the table's natural width fits, this is the
// builder's table as it is. Otherwise, however wide the terminal, every row
// stays one line: columns are left out and text cells shortened with "…"
// (FitColumns), status labels and figures are never cut, two cells of space
// stand between any two cells, and every line is cut to the terminal, which
// takes nothing but the padding after the last cell.
std::string FittedTable(const std::vector<TableColumn>& columns, std::vector<table::TableRow> rows,
                        int terminalColumns);

}  // namespace orvo::views
