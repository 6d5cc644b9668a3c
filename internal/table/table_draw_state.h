#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "internal/style/style.h"
#include "internal/table/table_draw.h"
#include "internal/table/table_finish.h"
#include "internal/table/text_table.h"

// The drawing of a table, its methods split between table_draw.cpp (the
// whole, the header and the rules) and table_draw_rows.cpp (the data rows).
// Internal to the table drawing.

namespace orvo::table {

// Renders a cell `width` cells wide and, for a data cell, `height` lines
// high. A style holds sizes up to kMaxStyleSize only; a larger one (a cell
// over a million cells wide or lines high) is left off the style and made
// here instead, so that no text is wrapped or cut away and the next column
// still starts where it should.
std::string renderCell(style::TextStyle style, int width, int height, std::string_view text);

// One drawing of a table: the styles and runs of its cells, a scratch row,
// and the text drawn so far.
class Drawing {
 public:
  Drawing(const TextTable& t, const LaidOutCells& laid) : t_(t), laid_(laid) {
    if (laid.headerStyle) headerRuns_ = laid.headerStyle->OneLineRuns();
    if (laid.dataStyle) dataRuns_ = laid.dataStyle->OneLineRuns();
    // Measured only when drawn at all.
    if (t.leftBorder || t.columnSeparators) leftWidth_ = width::TextWidth(t.glyphs.left);
    if (t.rightBorder) rightWidth_ = width::TextWidth(t.glyphs.right);
  }

  std::string Draw();

 private:
  void appendRuleLine(std::string_view leftEnd, std::string_view fill, std::string_view junction,
                      std::string_view rightEnd);
  void appendHeaderLine();
  void appendDataRow(size_t r);
  bool appendPlainLineRow(size_t r);
  void appendGeneralRow(size_t r, int height);
  size_t estimateBytes() const;
  bool cellLines(size_t r, size_t c);
  void renderGeneralCell(size_t r, size_t c, int height);
  bool appendEvenRow(size_t r, size_t lines, int width);
  bool wrapCell(size_t c, std::string_view text, const style::LineRuns& runs, int width);

  // The style of a data cell and its runs, under StyleScope::Cell asked for
  // the cell, otherwise the data kind's.
  void styleDataCell(size_t r, size_t c);

  const TextTable& t_;
  const LaidOutCells& laid_;
  std::optional<style::LineRuns> headerRuns_;
  std::optional<style::LineRuns> dataRuns_;
  int leftWidth_ = 0;
  int rightWidth_ = 0;
  std::string out_;
  LineWidths widths_;
  // Scratch of one data row under StyleScope::Cell, kept between rows.
  std::vector<style::TextStyle> rowStyles_;
  std::vector<std::optional<style::LineRuns>> rowRuns_;
  std::vector<std::string> blocks_;
  // A cell of the row being drawn: its lines and the wrap or block they are
  // in; for a cell rendered in full, the widths of its lines and its block.
  struct RowCell {
    std::string_view only;  // an unwrapped plain line: its one line
    std::vector<std::string_view> lines;
    std::string buffer;
    std::vector<int> widths;
    bool wrapped = false;
    int blockWidth = -1;  // -1 unless rendered in full
    bool ownLines() const { return wrapped || blockWidth >= 0; }
    size_t lineCount() const { return ownLines() ? lines.size() : 1; }
    std::string_view lineAt(size_t i) const { return ownLines() ? lines[i] : only; }
  };
  std::vector<RowCell> rowCells_;
  std::vector<size_t> columnOffsets_;
  size_t evenLineBytes_ = 0;
  std::string rowBuffer_;
};

}  // namespace orvo::table
