/*
 * Holds a table's headers, rows and settings, and works out its layout before drawing. Text
 * measures the columns, reads the cell styles for padding and sizes, fits the column widths and
 * then finds the row heights, which depend on those widths. The results are stored in the table
 * itself, where DrawTable reads them, so drawing must come after the layout. Row -1 stands for the
 * header row when a style is asked for.
 */
#include "internal/ui/text_table.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "internal/ui/table_draw.h"
#include "internal/ui/table_layout.h"
#include "internal/ui/text_width.h"

namespace orvo::ui {

BorderGlyphs RoundedBorder() {
  BorderGlyphs g;
  g.top = "─";
  g.bottom = "─";
  g.left = "│";
  g.right = "│";
  g.topLeft = "╭";
  g.topRight = "╮";
  g.bottomLeft = "╰";
  g.bottomRight = "╯";
  g.middleLeft = "├";
  g.middleRight = "┤";
  g.middle = "┼";
  g.middleTop = "┬";
  g.middleBottom = "┴";
  return g;
}

void RowStore::Append(TableRow row) {
  // The count only grows, to the longest row so far. Shorter rows are stored as they are, and Cell
  // supplies their missing cells.
  columnCount = std::max(columnCount, static_cast<int>(row.size()));
  rows.push_back(std::move(row));
}

// The view points into the stored row, so it must not outlive that text. A position outside the
// store reads as an empty cell, which lets callers loop over a full grid of uneven rows.
std::string_view RowStore::Cell(size_t row, size_t column) const {
  if (row >= rows.size() || column >= rows[row].size()) return {};
  return rows[row][column];
}

TextTable::TextTable() : cellStyle([](int, int) { return NewTextStyle(); }), glyphs(RoundedBorder()) {}

void TextTable::SetHeaders(std::vector<std::string> texts) { headers = std::move(texts); }
void TextTable::AppendRow(TableRow row) { store.Append(std::move(row)); }
void TextTable::SetCellStyle(CellStyleFunc style) { cellStyle = std::move(style); }

// An empty function counts as a plain style. One call to Text asks for each cell's style twice,
// once for the layout and once for drawing, so the function must give the same answer both times
// or the measured sizes will not match the drawn cells.
TextStyle TextTable::CellStyleOf(int row, int column) const {
  return cellStyle ? cellStyle(row, column) : NewTextStyle();
}
void TextTable::SetFitWidth(int cells) { fitWidth = cells; }
void TextTable::SetTopBorder(bool on) { topBorder = on; }
void TextTable::SetBottomBorder(bool on) { bottomBorder = on; }
void TextTable::SetLeftBorder(bool on) { leftBorder = on; }
void TextTable::SetRightBorder(bool on) { rightBorder = on; }
void TextTable::SetHeaderSeparator(bool on) { headerSeparator = on; }
void TextTable::SetColumnSeparators(bool on) { columnSeparators = on; }
void TextTable::SetRowSeparators(bool on) { rowSeparators = on; }

std::string TextTable::Text() {
  if (headers.empty() && store.rows.empty()) return {};
  const size_t dataColumns = static_cast<size_t>(store.columnCount);
  // Without this, the header line would stop before the last data columns and its right border
  // would stand out of line. The added headers stay in the table after the call.
  if (!headers.empty() && headers.size() < dataColumns) headers.resize(dataColumns);
  const size_t columns = std::max(headers.size(), dataColumns);
  const size_t rowCount = store.rows.size();

  // Measures. With headers the header row creates every column and the data
  // cells are its samples; without, the first data row creates them and only
  // the later rows are samples.
  std::vector<ColumnMeasure> measures(columns);
  std::vector<std::vector<int>> samples(columns);
  for (size_t c = 0; c < headers.size(); ++c) measures[c].widest = BlockWidth(headers[c]);
  for (size_t r = 0; r < rowCount; ++r) {
    // Without headers, a column with cells of 4, 6 and 2 cells gets a widest of 6 but samples of 6
    // and 2 only.
    const bool creates = headers.empty() && r == 0;
    for (size_t c = 0; c < dataColumns; ++c) {
      const int width = BlockWidth(store.Cell(r, c));
      if (creates) {
        measures[c].widest = width;
        continue;
      }
      measures[c].widest = std::max(measures[c].widest, width);
      samples[c].push_back(width);
    }
  }
  for (size_t c = 0; c < columns; ++c) {
    measures[c].median = MedianWidth(std::move(samples[c]));
    samples[c] = {};
  }

  // Style pass: only read, so none of these styles renders anything.
  std::vector<int> leastHeight(rowCount, 1);
  // One flat array, with row r and column c at r * dataColumns + c. It keeps the vertical padding
  // for the height pass, which then needs no styles.
  std::vector<int> verticalExtra(rowCount * dataColumns, 0);
  auto takeStyle = [&](const TextStyle& style, size_t c) {
    // One figure serves the whole column: the largest side padding of its cells, header included.
    measures[c].extraWidth = std::max(measures[c].extraWidth, style.HorizontalPadding());
    measures[c].styleWidth = std::max(measures[c].styleWidth, style.WidthSetting());
  };
  for (size_t c = 0; c < headers.size(); ++c) takeStyle(CellStyleOf(-1, static_cast<int>(c)), c);
  for (size_t r = 0; r < rowCount; ++r) {
    for (size_t c = 0; c < dataColumns; ++c) {
      const TextStyle style = CellStyleOf(static_cast<int>(r), static_cast<int>(c));
      takeStyle(style, c);
      leastHeight[r] = std::max(leastHeight[r], style.HeightSetting());
      const PaddingValues padding = style.PaddingSides();
      verticalExtra[r * dataColumns + c] = padding.top + padding.bottom;
    }
  }

  // One cell for each line between columns and one for each outer edge: 3 columns reserve 4 cells.
  const int borderAllowance = columnSeparators ? static_cast<int>(columns) + 1 : 0;
  columnWidths = FitColumnWidths(measures, fitWidth, borderAllowance);

  dataRowHeights.assign(rowCount, 1);
  for (size_t r = 0; r < rowCount; ++r) {
    // Starts from the largest height set by a style in this row, and at least 1; the tallest cell
    // can then raise it.
    long long height = leastHeight[r];
    for (size_t c = 0; c < dataColumns; ++c) {
      // Cells wrap inside the padding, so a column of 12 with 2 cells of padding leaves 10 for the
      // text. The column's largest padding is used, not the cell's own.
      const int content = columnWidths[c] - measures[c].extraWidth;
      const long long lines = CellLineCount(store.Cell(r, c), content);
      height = std::max(height, lines + verticalExtra[r * dataColumns + c]);
    }
    // Summed as long long and capped here, so that a huge cell cannot overflow the int.
    dataRowHeights[r] = static_cast<int>(std::min<long long>(height, std::numeric_limits<int>::max()));
  }

  return DrawTable(*this);
}

}  // namespace orvo::ui
