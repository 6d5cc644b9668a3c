#include "internal/table/table_builder.h"

#include <utility>

#include "internal/style/color_mode_override.h"
#include "internal/style/palette.h"
#include "internal/style/style_renderer.h"
#include "internal/style/terminal_size.h"

namespace orvo::table {

using style::AlignLeft;
using style::DefaultStyleRenderer;
using style::Green;
using style::NewStyleRendererWithMode;
using style::NewTextStyle;
using style::QueryTerminalSize;
using style::TextStyle;

namespace {

// A terminal this wide shows a table of up to kFewColumns headings at its
// natural width; anything narrower, or a table with more headings, is fitted.
constexpr int kWideTerminal = 100;
constexpr size_t kFewColumns = 8;

}  // namespace

void TableBuilder::AddTableHeader(std::vector<std::string> texts) {
  if (tableHeader.empty()) {
    tableHeader = std::move(texts);
    return;
  }
  tableHeader.reserve(tableHeader.size() + texts.size());
  for (std::string& text : texts) tableHeader.push_back(std::move(text));
}

void TableBuilder::AddColumn(std::string heading, ColumnFit fit) {
  columnFits.resize(tableHeader.size());
  tableHeader.push_back(std::move(heading));
  columnFits.push_back(fit);
}

void TableBuilder::AddRow(TableRow cells) { rows.push_back(std::move(cells)); }

TextTable& TableBuilder::CreateTable() {
  // The error is of no interest: no terminal on standard input reads as
  // width 0, which keeps the natural width.
  return CreateTableFor(QueryTerminalSize(0).columns);
}

TextTable& TableBuilder::CreateTableFor(int terminalColumns) {
  Table.SetRowSeparators(false);
  Table.SetColumnSeparators(false);
  Table.SetLeftBorder(false);
  Table.SetRightBorder(false);
  Table.SetTopBorder(false);
  Table.SetBottomBorder(false);
  // The builder's styles differ only by row kind, so the table asks for each
  // kind once instead of for every cell.
  Table.SetCellStyle(TableCellStyle, StyleScope::RowKind);
  Table.SetHeaders(tableHeader);
  Table.store.rows.reserve(Table.store.rows.size() + (rows.size() - handedOver_));
  for (; handedOver_ < rows.size(); ++handedOver_) Table.AppendRow(rows[handedOver_]);
  // Width 0 (no terminal) keeps the natural width. Set every time, so that
  // configuring again follows the terminal as it is now.
  Table.SetFitWidth(TableFitWidth(terminalColumns, tableHeader.size()));
  Table.SetFitRule(fitRule);
  Table.SetKeepWidth(fitRule == FitRule::KeepRowsWhole ? terminalColumns : 0);
  Table.SetColumnFits(columnFits);
  return Table;
}

TableBuilder NewTableBuilder() { return TableBuilder{}; }

int TableFitWidth(int terminalColumns, size_t headingCount) {
  const bool fitted = terminalColumns < kWideTerminal || headingCount > kFewColumns;
  return fitted ? terminalColumns : 0;
}

TextStyle TableCellStyle(int row, int /*column*/) {
  // A renderer per cell, as every cell style stands on its own; it takes
  // over the default renderer's decision instead of detecting again, since
  // standard output and the environment stay as they are for the whole run
  // and a detection costs a system call per cell.
  TextStyle style = NewTextStyle(NewStyleRendererWithMode(DefaultStyleRenderer()->CurrentMode()));
  if (row == -1) {
    return style.SetBold(true).SetAlign(AlignLeft).SetPadding(0, 2, 0, 0).SetForeground(Green);
  }
  return style.SetPadding(0, 2, 0, 0).SetAlign(AlignLeft);
}

}  // namespace orvo::table
