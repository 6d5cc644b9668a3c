#include "internal/table/text_table.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "internal/table/keep_rows_whole.h"
#include "internal/table/laid_out_cells.h"
#include "internal/table/table_cells.h"
#include "internal/table/table_draw.h"
#include "internal/table/table_layout.h"
#include "internal/table/table_wrap.h"
#include "internal/width/text_width.h"

namespace orvo::table {

using style::NewTextStyle;
using style::PaddingValues;
using style::TextStyle;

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
  columnCount = std::max(columnCount, static_cast<int>(row.size()));
  rows.push_back(std::move(row));
}

TextTable::TextTable() : cellStyle([](int, int) { return NewTextStyle(); }), glyphs(RoundedBorder()) {}

void TextTable::SetHeaders(std::vector<std::string> texts) { headers = std::move(texts); }
void TextTable::AppendRow(TableRow row) { store.Append(std::move(row)); }
void TextTable::SetCellStyle(CellStyleFunc style, StyleScope scope) {
  cellStyle = std::move(style);
  styleScope = scope;
}

TextStyle TextTable::CellStyleOf(int row, int column) const {
  return cellStyle ? cellStyle(row, column) : NewTextStyle();
}
void TextTable::SetFitWidth(int cells) { fitWidth = cells; }
void TextTable::SetFitRule(FitRule rule) { fitRule = rule; }
void TextTable::SetKeepWidth(int cells) { keepWidth = cells; }
void TextTable::SetColumnFits(std::vector<ColumnFit> fits) { columnFits = std::move(fits); }
void TextTable::SetTopBorder(bool on) { topBorder = on; }
void TextTable::SetBottomBorder(bool on) { bottomBorder = on; }
void TextTable::SetLeftBorder(bool on) { leftBorder = on; }
void TextTable::SetRightBorder(bool on) { rightBorder = on; }
void TextTable::SetHeaderSeparator(bool on) { headerSeparator = on; }
void TextTable::SetColumnSeparators(bool on) { columnSeparators = on; }
void TextTable::SetRowSeparators(bool on) { rowSeparators = on; }

std::string TextTable::Text() {
  if (headers.empty() && store.rows.empty()) return {};
  if (!headers.empty() && headers.size() < static_cast<size_t>(store.columnCount)) {
    headers.resize(static_cast<size_t>(store.columnCount));
  }

  // Every cell is measured once; what gives way and the drawing reuse the
  // measures.
  LaidOutCells laid = MeasureCells(*this);
  const int target = fitRule == FitRule::KeepRowsWhole ? KeepRowsWhole(*this, laid) : fitWidth;
  const size_t dataColumns = laid.dataColumns;
  const size_t columns = laid.shown.size();
  const size_t headerCount = laid.headers.size();
  const size_t rowCount = laid.Rows();

  // Measures. With headers the header row creates every column and the data
  // cells are its samples; without, the first data row creates them and only
  // the later rows are samples.
  std::vector<ColumnMeasure> measures(columns);
  for (size_t c = 0; c < headerCount; ++c) measures[c].widest = laid.headers[c].width;
  const size_t firstSample = headerCount == 0 ? 1 : 0;
  std::vector<int> samples;
  samples.reserve(rowCount);
  // Per column, the widest data cell when every one is a plain line, else -1.
  std::vector<int> widestPlainData(dataColumns, 0);
  for (size_t c = 0; c < dataColumns; ++c) {
    samples.clear();
    for (size_t r = 0; r < rowCount; ++r) {
      const CellMeasure& cell = laid.cells[r * dataColumns + c];
      const int width = cell.width;
      if (widestPlainData[c] >= 0) widestPlainData[c] = cell.plain ? std::max(widestPlainData[c], width) : -1;
      if (r < firstSample) {
        measures[c].widest = width;
        continue;
      }
      measures[c].widest = std::max(measures[c].widest, width);
      samples.push_back(width);
    }
    measures[c].median = MedianWidthInPlace(samples);
  }

  // Style pass: only read. A style of the whole row kind is asked for once
  // and stands for every cell of that kind.
  std::vector<int> leastHeight;  // per row under StyleScope::Cell
  int uniformLeastHeight = 1;
  std::vector<int> verticalExtra;
  int uniformVerticalExtra = 0;
  auto takeStyle = [&](const TextStyle& style, size_t c) {
    measures[c].extraWidth = std::max(measures[c].extraWidth, style.HorizontalPadding());
    measures[c].styleWidth = std::max(measures[c].styleWidth, style.WidthSetting());
  };
  if (styleScope == StyleScope::RowKind) {
    if (headerCount > 0) {
      laid.headerStyle = CellStyleOf(-1, 0);
      for (size_t c = 0; c < headerCount; ++c) takeStyle(*laid.headerStyle, c);
    }
    if (rowCount > 0 && dataColumns > 0) {
      laid.dataStyle = CellStyleOf(0, 0);
      for (size_t c = 0; c < dataColumns; ++c) takeStyle(*laid.dataStyle, c);
      uniformLeastHeight = std::max(1, laid.dataStyle->HeightSetting());
      const PaddingValues padding = laid.dataStyle->PaddingSides();
      uniformVerticalExtra = padding.top + padding.bottom;
    }
  } else {
    verticalExtra.assign(rowCount * dataColumns, 0);
    leastHeight.assign(rowCount, 1);
    for (size_t c = 0; c < headerCount; ++c) takeStyle(CellStyleOf(-1, laid.TableColumnOf(c)), c);
    for (size_t r = 0; r < rowCount; ++r) {
      for (size_t c = 0; c < dataColumns; ++c) {
        const TextStyle style = CellStyleOf(static_cast<int>(r), laid.TableColumnOf(c));
        takeStyle(style, c);
        leastHeight[r] = std::max(leastHeight[r], style.HeightSetting());
        const PaddingValues padding = style.PaddingSides();
        verticalExtra[r * dataColumns + c] = padding.top + padding.bottom;
      }
    }
  }

  const int borderAllowance = columnSeparators ? static_cast<int>(columns) + 1 : 0;
  columnWidths = FitColumnWidths(measures, target, borderAllowance);

  // Under one data style, when every data cell is a plain line that fits
  // its content width, each takes one line and every row is as high as the
  // loop below would make it cell by cell.
  bool allFit = leastHeight.empty() && dataColumns > 0;
  for (size_t c = 0; c < dataColumns && allFit; ++c) {
    const int content = columnWidths[c] - measures[c].extraWidth;
    allFit = widestPlainData[c] >= 0 && content >= 1 && widestPlainData[c] <= content;
  }
  if (allFit) {
    const long long height = std::max<long long>(uniformLeastHeight, 1LL + uniformVerticalExtra);
    dataRowHeights.assign(rowCount, static_cast<int>(std::min<long long>(height, std::numeric_limits<int>::max())));
    return DrawTable(*this, laid);
  }

  dataRowHeights.assign(rowCount, 1);
  for (size_t r = 0; r < rowCount; ++r) {
    long long height = leastHeight.empty() ? uniformLeastHeight : leastHeight[r];
    for (size_t c = 0; c < dataColumns; ++c) {
      const int content = columnWidths[c] - measures[c].extraWidth;
      const CellMeasure& cell = laid.cells[r * dataColumns + c];
      // A plain line that fits its content width takes one line, as its wrap
      // would say.
      const std::string_view text = laid.Cell(r, c);
      long long lines = 0;
      if (cell.plain && content >= 1 && cell.width <= content) {
        lines = 1;  // a plain line that fits its content width, as its wrap would say
      } else if (cell.ascii && content >= 1) {
        lines = CountAsciiWrapLines(text, content);
      } else {
        lines = CellLineCount(text, content);
      }
      const int extra = verticalExtra.empty() ? uniformVerticalExtra : verticalExtra[r * dataColumns + c];
      height = std::max(height, lines + extra);
    }
    dataRowHeights[r] = static_cast<int>(std::min<long long>(height, std::numeric_limits<int>::max()));
  }

  return DrawTable(*this, laid);
}

}  // namespace orvo::table
