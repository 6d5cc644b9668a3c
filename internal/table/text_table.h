#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/style/style.h"

namespace orvo::table {

// The thirteen glyphs a table frame is drawn with. Glyphs are written as they
// are, never styled.
struct BorderGlyphs {
  std::string top, bottom, left, right;
  std::string topLeft, topRight, bottomLeft, bottomRight;
  std::string middleLeft, middleRight, middle, middleTop, middleBottom;
};

// The rounded set, every glyph one cell wide.
BorderGlyphs RoundedBorder();

using TableRow = std::vector<std::string>;

// Data rows as appended; rows may differ in length, and a missing cell reads
// as the empty text.
struct RowStore {
  std::vector<TableRow> rows;
  int columnCount = 0;  // length of the longest row appended

  void Append(TableRow row);
  std::string_view Cell(size_t row, size_t column) const {
    if (row >= rows.size() || column >= rows[row].size()) return {};
    return rows[row][column];
  }
};

// The style of cell (row, column); row -1 is the header row.
using CellStyleFunc = std::function<style::TextStyle(int row, int column)>;

// How far a cell style function's answer depends on the cell it is asked for.
enum class StyleScope {
  Cell,     // any two cells may differ: asked for every cell
  RowKind,  // one style for every header cell, one for every data cell (they
            // may differ in the renderer they are bound to, never in what
            // they render): asked once for each kind a layout has
};

// How a table gives way to a width narrower than its own.
enum class FitRule {
  // Columns are narrowed (very wide ones first, then those far above their
  // median cell, then the widest) and cells wrap inside them, rows growing
  // as tall as they must.
  Median,
  // Every row stays one line, within `keepWidth`: columns are left out by
  // rank and text cells cut with "…", as each column's ColumnFit allows
  // (KeepRowsWholeWidths); what is left is laid out as under Median.
  KeepRowsWhole,
};

// How one column gives way under FitRule::KeepRowsWhole. A column without
// one is always shown and cut only where nothing else is left to give.
struct ColumnFit {
  // Text cells (names, hosts) may be cut with "…"; figures and labels never
  // are.
  bool text = false;
  // 0: always shown; otherwise the columns are left out from the highest
  // rank down.
  int leaveOutRank = 0;
  // Cells that name something apart (hosts): when cutting their ends would
  // make two different cells look alike, they are cut at their starts
  // instead ("…/a.xml", "…/b.xml").
  bool keepApart = false;
};

// A table of text cells laid out to a width. Configure it, then Text() lays
// it out: every cell is measured once; under KeepRowsWhole a table wider
// than `keepWidth` loses columns and has cells cut; then columns are widened
// or narrowed to `fitWidth` (0: the natural width), cells wrapped inside
// their columns, and every data row made as tall as its tallest cell.
struct TextTable {
  TextTable();

  void SetHeaders(std::vector<std::string> texts);
  void AppendRow(TableRow row);
  void SetCellStyle(CellStyleFunc style, StyleScope scope = StyleScope::Cell);
  void SetFitWidth(int cells);
  void SetFitRule(FitRule rule);
  // Under KeepRowsWhole: the widest a line may be (0: no limit), and the
  // columns' ways of giving way, in column order.
  void SetKeepWidth(int cells);
  void SetColumnFits(std::vector<ColumnFit> fits);
  void SetTopBorder(bool on);
  void SetBottomBorder(bool on);
  void SetLeftBorder(bool on);
  void SetRightBorder(bool on);
  void SetHeaderSeparator(bool on);
  void SetColumnSeparators(bool on);
  void SetRowSeparators(bool on);

  // The laid-out table: lines separated by LF, no LF at the end; the empty
  // text for a table with neither headers nor rows. Each call lays the table
  // out afresh (and lengthens the header list to the column count for good).
  std::string Text();

  // cellStyle(row, column), or a new empty style when no function is set.
  style::TextStyle CellStyleOf(int row, int column) const;

  CellStyleFunc cellStyle;
  StyleScope styleScope = StyleScope::Cell;
  BorderGlyphs glyphs;
  bool topBorder = true;
  bool bottomBorder = true;
  bool leftBorder = true;
  bool rightBorder = true;
  bool headerSeparator = true;
  bool columnSeparators = true;
  bool rowSeparators = false;
  std::vector<std::string> headers;
  RowStore store;
  int fitWidth = 0;
  FitRule fitRule = FitRule::Median;
  int keepWidth = 0;
  std::vector<ColumnFit> columnFits;
  // Written by every layout, kept until the next; the widths are those of
  // the columns drawn.
  std::vector<int> columnWidths;
  std::vector<int> dataRowHeights;
};

}  // namespace orvo::table
