#pragma once

#include <cstddef>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "internal/style/style.h"
#include "internal/table/table_cells.h"
#include "internal/table/text_table.h"

namespace orvo::table {

// The cells one layout of a table lays out and draws, each measured once: the
// table's own, or, where the keep-rows-whole rule gave way, fewer columns and
// some cells cut.
struct LaidOutCells {
  std::span<const TableRow> rows;  // the table's
  // The table's columns drawn, in order: every one, unless columns were left
  // out. A cell style is asked for with the table's own column.
  std::vector<std::size_t> shown;
  // How many of `shown` the data rows have cells in (the first ones): a
  // table may have more headers than its longest row has cells.
  std::size_t dataColumns = 0;
  std::vector<std::string> headerTexts;  // one per header drawn, as drawn
  std::vector<CellMeasure> headers;      // their measures
  std::vector<CellMeasure> cells;        // dataColumns per data row, row after row
  // The text of each drawn data cell, row after row, once columns were left
  // out or cells cut; empty while every cell is drawn as stored, so that the
  // common table reads its rows directly.
  std::vector<std::string_view> texts;
  // The cut cells that `texts` shows; a deque, so that a view into one
  // stays good as more are cut.
  std::deque<std::string> cutTexts;
  // The width every line is cut to once drawn; 0: none.
  int cutWidth = 0;
  // Cells at the end of every line that are the padding after the last cell
  // of rows kept whole: a cut of no more than that drops them where they
  // are spaces, without measuring the lines.
  int droppablePadding = 0;
  // Under StyleScope::RowKind, the styles of the two kinds (absent when the
  // table has no cell of that kind); under StyleScope::Cell, nothing.
  std::optional<style::TextStyle> headerStyle;
  std::optional<style::TextStyle> dataStyle;

  std::size_t Rows() const { return rows.size(); }
  // The text of drawn data cell (row, column).
  std::string_view Cell(std::size_t row, std::size_t column) const {
    if (!texts.empty()) return texts[row * dataColumns + column];
    const TableRow& stored = rows[row];
    return column < stored.size() ? std::string_view(stored[column]) : std::string_view();
  }
  // The table's column that drawn column `column` is.
  int TableColumnOf(std::size_t column) const { return static_cast<int>(shown[column]); }
};

// Every column of `table` shown, every header and cell measured; the header
// list already lengthened to the column count.
LaidOutCells MeasureCells(const TextTable& table);

}  // namespace orvo::table
