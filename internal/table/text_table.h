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

// A table of text cells laid out to a width. Configure it, then Text() lays
// it out: columns are measured, widened or narrowed to `fitWidth` (0: the
// natural width), cells wrapped inside their columns, and every data row
// made as tall as its tallest cell.
struct TextTable {
  TextTable();

  void SetHeaders(std::vector<std::string> texts);
  void AppendRow(TableRow row);
  void SetCellStyle(CellStyleFunc style, StyleScope scope = StyleScope::Cell);
  void SetFitWidth(int cells);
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
  // Written by every layout, kept until the next.
  std::vector<int> columnWidths;
  std::vector<int> dataRowHeights;
};

}  // namespace orvo::table
