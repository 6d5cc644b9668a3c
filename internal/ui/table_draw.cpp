#include "internal/ui/table_draw.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "internal/text/lines.h"
#include "internal/ui/join.h"
#include "internal/ui/text_width.h"

namespace orvo::ui {

using text::ForEachLine;
using text::SplitLines;
namespace {

// One horizontal line of the frame: an end glyph on each side whose border is
// on, `fill` across every column, `junction` between columns when columns are
// separated.
void appendRule(std::string& out, const TextTable& t, std::string_view leftEnd, std::string_view fill,
                std::string_view junction, std::string_view rightEnd) {
  if (t.leftBorder) out.append(leftEnd);
  for (size_t c = 0; c < t.columnWidths.size(); ++c) {
    if (c > 0 && t.columnSeparators) out.append(junction);
    for (int i = 0; i < t.columnWidths[c]; ++i) out.append(fill);
  }
  if (t.rightBorder) out.append(rightEnd);
}

// Renders a cell `width` cells wide and, for a data cell, `height` lines
// high. A style holds sizes up to kMaxStyleSize only; a larger one (a cell
// over a million cells wide or lines high) is left off the style and made
// here instead, so that no text is wrapped or cut away and the next column
// still starts where it should.
std::string renderCell(TextStyle style, int width, int height, std::string_view text) {
  const bool wide = width > kMaxStyleSize;
  const bool tall = height > kMaxStyleSize;
  if (!wide) style = style.SetWidth(width).SetMaxWidth(width);
  // A height of 0, which the header passes, leaves the height to the text.
  if (height > 0 && !tall) style = style.SetHeight(height).SetMaxHeight(height);
  std::string block = style.RenderText(text);
  if (!wide && !tall) return block;

  std::vector<std::string_view> lines = SplitLines(block);
  // Cuts surplus lines or adds empty ones, which the loop below fills with spaces to the full
  // width.
  if (tall) lines.resize(static_cast<size_t>(height));
  // Starting at `width` and only growing, the target is never less than a line's width, so the
  // padding count below cannot go negative.
  int target = width;
  for (std::string_view line : lines) target = std::max(target, TextWidth(line));
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(lines[i]);
    out.append(static_cast<size_t>(target - TextWidth(lines[i])), ' ');
  }
  return out;
}

void appendHeaderLine(std::string& out, const TextTable& t) {
  if (t.leftBorder) out.append(t.glyphs.left);
  for (size_t c = 0; c < t.headers.size(); ++c) {
    if (c > 0 && t.columnSeparators) out.append(t.glyphs.left);
    const int width = t.columnWidths[c];
    const TextStyle style = t.CellStyleOf(-1, static_cast<int>(c)).SetMaxHeight(1);
    out.append(renderCell(style, width, 0, TruncateToWidth(t.headers[c], width, "…")));
  }
  if (t.rightBorder) out.append(t.glyphs.right);
}

std::string glyphColumn(std::string_view glyph, int height) {
  std::string block;
  block.reserve((glyph.size() + 1) * static_cast<size_t>(std::max(height, 1)));
  for (int i = 0; i < height; ++i) {
    if (i > 0) block.push_back('\n');
    block.append(glyph);
  }
  return block;
}

void appendDataRow(std::string& out, const TextTable& t, size_t r) {
  const int height = t.dataRowHeights[r];
  const size_t dataColumns = static_cast<size_t>(t.store.columnCount);
  std::vector<std::string> blocks;
  blocks.reserve(2 * dataColumns + 1);
  if (t.leftBorder) blocks.push_back(glyphColumn(t.glyphs.left, height));
  for (size_t c = 0; c < dataColumns; ++c) {
    if (c > 0 && t.columnSeparators) blocks.push_back(glyphColumn(t.glyphs.left, height));
    const int width = t.columnWidths[c];
    std::string cell =
        renderCell(t.CellStyleOf(static_cast<int>(r), static_cast<int>(c)), width, height, t.store.Cell(r, c));
    while (!cell.empty() && cell.back() == '\n') cell.pop_back();
    blocks.push_back(std::move(cell));
  }
  if (t.rightBorder) blocks.push_back(glyphColumn(t.glyphs.right, height));
  // Blocks of one line each join as they stand: every block is exactly as
  // wide as its only line, so joining would add nothing.
  const bool oneLine = std::none_of(blocks.begin(), blocks.end(),
                                    [](const std::string& b) { return b.find('\n') != std::string::npos; });
  if (oneLine) {
    for (const std::string& block : blocks) out.append(block);
  } else {
    out.append(JoinBlocks(AlignTop, std::span<const std::string>(blocks)));
  }
  out.push_back('\n');
}

// Pads every line to the widest and cuts it to the fit width. The drawn text
// ends with the LF of its last row; that LF ends the table, it starts no line.
std::string finish(std::string_view drawn, int fitWidth) {
  if (!drawn.empty() && drawn.back() == '\n') drawn.remove_suffix(1);
  const size_t bytes = drawn.size();
  std::vector<std::string_view> lines;
  std::vector<int> widths;
  int widest = 0;
  ForEachLine(drawn, [&](std::string_view line) {
    lines.push_back(line);
    widths.push_back(TextWidth(line));
    widest = std::max(widest, widths.back());
  });
  const bool cut = fitWidth > 0 && widest > fitWidth;
  std::string out;
  out.reserve(cut ? bytes : bytes + lines.size() * static_cast<size_t>(widest));
  std::string padded;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    if (!cut) {
      out.append(lines[i]);
      out.append(static_cast<size_t>(widest - widths[i]), ' ');
      continue;
    }
    padded.assign(lines[i]);
    padded.append(static_cast<size_t>(widest - widths[i]), ' ');
    out.append(TruncateToWidth(padded, fitWidth, ""));
  }
  return out;
}

}  // namespace

std::string DrawTable(const TextTable& t) {
  const BorderGlyphs& g = t.glyphs;
  std::string drawn;
  if (t.topBorder) {
    appendRule(drawn, t, g.topLeft, g.top, g.middleTop, g.topRight);
    drawn.push_back('\n');
  }
  if (!t.headers.empty()) {
    appendHeaderLine(drawn, t);
    if (t.headerSeparator) {
      drawn.push_back('\n');
      appendRule(drawn, t, g.middleLeft, g.top, g.middle, g.middleRight);
    }
    drawn.push_back('\n');
  }
  const size_t rows = t.store.rows.size();
  for (size_t r = 0; r < rows; ++r) {
    appendDataRow(drawn, t, r);
    if (t.rowSeparators && r + 1 < rows) {
      // Ends follow the side borders, as in every other rule, so that the
      // rule stays in line with the cells when a side border is off.
      appendRule(drawn, t, g.middleLeft, g.bottom, g.middle, g.middleRight);
      drawn.push_back('\n');
    }
  }
  if (t.bottomBorder) appendRule(drawn, t, g.bottomLeft, g.bottom, g.middleBottom, g.bottomRight);
  return finish(drawn, t.fitWidth);
}

}  // namespace orvo::ui
