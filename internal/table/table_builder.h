#pragma once

#include <string>
#include <vector>

#include "internal/style/style.h"
#include "internal/table/text_table.h"

namespace orvo::table {

// Collects the headings and rows of a table and configures a TextTable with
// the program's look: no frame, no vertical rules, one rule under the header,
// two cells of space after every cell, headers bold green, fitted to the
// terminal on standard input when that is narrower than 100 columns. Under
// FitRule::KeepRowsWhole a table wider than the terminal also gives way on a
// wider one, each column as its ColumnFit says.
struct TableBuilder {
  std::vector<std::string> tableHeader;
  std::vector<ColumnFit> columnFits;  // one per heading added by AddColumn
  std::vector<TableRow> rows;
  FitRule fitRule = FitRule::Median;
  TextTable Table;

  // Appends the texts to the header; a further call appends further texts.
  void AddTableHeader(std::vector<std::string> texts);
  // Appends one heading and how its column gives way under KeepRowsWhole.
  void AddColumn(std::string heading, ColumnFit fit);
  // Appends one row; no texts make an empty row.
  void AddRow(TableRow cells);

  // Configures Table for the width of the terminal on standard input (0 when
  // standard input is no terminal) and returns it, the same object each time.
  TextTable& CreateTable();
  // The same for a terminal `terminalColumns` wide.
  TextTable& CreateTableFor(int terminalColumns);

 private:
  // Rows already handed to Table: configuring again appends only the rows
  // added since, so no row is ever stored twice.
  size_t handedOver_ = 0;
};

TableBuilder NewTableBuilder();

// The width CreateTableFor fits a table of `headingCount` headings to in a
// terminal `terminalColumns` wide; 0 for its natural width.
int TableFitWidth(int terminalColumns, size_t headingCount);

// The builder's cell style: every cell on a renderer of its own for standard
// output (in the colour mode the default renderer decided), two cells of
// right padding, left-aligned; header cells (row -1) bold and green as well.
style::TextStyle TableCellStyle(int row, int column);

}  // namespace orvo::table
