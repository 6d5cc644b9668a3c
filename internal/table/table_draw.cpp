/*
 * Assembles the text of a laid-out table from top to bottom: the frame rules and the header line
 * are made here, while appendDataRow adds the data rows. Every line put into out_ also has its
 * width added to widths_, and at the end Draw compares the narrowest and the widest to choose how
 * the text is finished. A line left out of widths_, or counted wrongly, could therefore leave a
 * ragged or overlong table unnoticed. Widths are summed from known measures where possible, to
 * spare measuring the drawn line again.
 */
#include "internal/table/table_draw.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <vector>

#include "internal/table/table_draw_state.h"
#include "internal/table/table_finish.h"
#include "internal/table/table_frame.h"
#include "internal/text/lines.h"
#include "internal/width/text_width.h"
#include "internal/width/truncate.h"

namespace orvo::table {

using style::kMaxStyleSize;
using style::LineRuns;
using style::TextStyle;
using text::SplitLines;
using width::TextWidth;
using width::TruncateToWidth;

// Renders one cell as a block. A width or height above kMaxStyleSize is not given to the style but
// made up by hand afterwards. A height of 0 leaves the block as high as its text, which the header
// line relies on.
std::string renderCell(TextStyle style, int width, int height, std::string_view text) {
  const bool wide = width > kMaxStyleSize;
  const bool tall = height > kMaxStyleSize;
  if (!wide) style = style.SetWidth(width).SetMaxWidth(width);
  if (height > 0 && !tall) style = style.SetHeight(height).SetMaxHeight(height);
  std::string block = style.RenderText(text);
  if (!wide && !tall) return block;

  // These views point into block, which must stay unchanged until out is filled.
  std::vector<std::string_view> lines = SplitLines(block);
  // Drops surplus lines and adds missing ones as empty views, which the loop below fills with
  // spaces.
  if (tall) lines.resize(static_cast<size_t>(height));
  int target = width;
  // A line already wider than width widens the whole block instead of being cut.
  for (std::string_view line : lines) target = std::max(target, TextWidth(line));
  std::string out;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (i > 0) out.push_back('\n');
    out.append(lines[i]);
    out.append(static_cast<size_t>(target - TextWidth(lines[i])), ' ');
  }
  return out;
}

// The line feed is left to the caller, since the bottom rule ends the text without one.
void Drawing::appendRuleLine(std::string_view leftEnd, std::string_view fill, std::string_view junction,
                             std::string_view rightEnd) {
  const size_t start = out_.size();
  appendRule(out_, t_, leftEnd, fill, junction, rightEnd);
  // Only the glyphs that are drawn count.
  if ((t_.leftBorder && !standsAlone(leftEnd)) || !standsAlone(fill) ||
      (t_.columnSeparators && !standsAlone(junction)) || (t_.rightBorder && !standsAlone(rightEnd))) {
    widths_.Add(TextWidth(std::string_view(out_).substr(start)));
    return;
  }
  // Glyphs that stand alone are measured one by one rather than the whole
  // line: a rule is the same few glyphs over and over.
  long long width = 0;
  if (t_.leftBorder) width += TextWidth(leftEnd);
  const long long fillWidth = TextWidth(fill);
  const long long junctionWidth = t_.columnSeparators ? TextWidth(junction) : 0;
  // With one-cell glyphs, both borders, separators and columns of 5 and 3 cells, the sum is 1 + 5
  // + 1 + 3 + 1 = 11.
  for (size_t c = 0; c < t_.columnWidths.size(); ++c) {
    if (c > 0 && t_.columnSeparators) width += junctionWidth;
    width += fillWidth * std::max(t_.columnWidths[c], 0);
  }
  if (t_.rightBorder) width += TextWidth(rightEnd);
  // Summed as long long and clamped here, so that very wide columns cannot overflow the int.
  widths_.Add(static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max())));
}

void Drawing::appendHeaderLine() {
  const size_t start = out_.size();
  bool measured = true;  // every cell drawn at exactly its column width
  long long width = 0;
  if (t_.leftBorder) {
    out_.append(t_.glyphs.left);
    width += leftWidth_;
  }
  for (size_t c = 0; c < laid_.headerTexts.size(); ++c) {
    if (c > 0 && t_.columnSeparators) {
      // The left border glyph also separates the columns, so leftWidth_ serves for both.
      out_.append(t_.glyphs.left);
      width += leftWidth_;
    }
    const int w = t_.columnWidths[c];
    const CellMeasure& m = laid_.headers[c];
    std::optional<TextStyle> own;
    const std::optional<LineRuns>* runs = &headerRuns_;
    std::optional<LineRuns> ownRuns;
    // Without a shared header style each cell asks for its own, under row -1 and the table's
    // column number, which differs from c once columns were left out.
    if (!laid_.headerStyle) {
      own = t_.CellStyleOf(-1, laid_.TableColumnOf(c));
      ownRuns = own->OneLineRuns();
      runs = &ownRuns;
    }
    if (*runs && DrawsAsPlainCell(m, **runs, w)) {
      AppendPlainCell(out_, **runs, laid_.headerTexts[c], m.width, w);
      width += w;
      continue;
    }
    const TextStyle& style = own ? *own : *laid_.headerStyle;
    // A header that does not fit is shortened and held to one line, not wrapped. Its drawn width
    // is not assumed to be w, so the finished line is measured as a whole.
    out_.append(renderCell(style.SetMaxHeight(1), w, 0, TruncateToWidth(laid_.headerTexts[c], w, "…")));
    measured = false;
  }
  if (t_.rightBorder) {
    out_.append(t_.glyphs.right);
    width += rightWidth_;
  }
  if (measured) {
    widths_.Add(static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max())));
  } else {
    widths_.Add(TextWidth(std::string_view(out_).substr(start)));
  }
}

// The size of the drawn text, exact for rows of plain cells, so that the text
// is allocated once; a guess for the others.
size_t Drawing::estimateBytes() const {
  const size_t columns = laid_.dataColumns;
  size_t allColumns = 0;
  for (int w : t_.columnWidths) allColumns += static_cast<size_t>(std::max(w, 0));
  const size_t glyphs = 3 * (t_.glyphs.left.size() + t_.glyphs.right.size()) + 4 * t_.glyphs.top.size();
  size_t lineBytes = glyphs + 1;
  // Counts each data column at its full width, so the cells below add just the bytes they take
  // beyond that.
  for (size_t c = 0; c < columns; ++c) lineBytes += static_cast<size_t>(std::max(t_.columnWidths[c], 0));
  if (t_.columnSeparators) lineBytes += columns * t_.glyphs.left.size();
  size_t bytes = 4 * (allColumns * t_.glyphs.top.size() + glyphs + 1);  // rules
  for (const std::string& header : laid_.headerTexts) bytes += header.size() + 16;
  bytes += allColumns + glyphs + 1;
  const size_t rows = laid_.Rows();
  for (size_t r = 0; r < rows; ++r) {
    const size_t height = static_cast<size_t>(std::max(t_.dataRowHeights[r], 1));
    const CellMeasure* m = laid_.cells.data() + r * columns;
    bytes += height * lineBytes;
    for (size_t c = 0; c < columns; ++c) {
      const size_t textBytes = laid_.Cell(r, c).size();
      const int w = t_.columnWidths[c];
      if (dataRuns_ && DrawsAsPlainCell(m[c], *dataRuns_, w)) {
        // For w = 10, a text of 4 bytes and 4 cells and 9 bytes of style runs, PlainCellBytes
        // gives 19, of which lineBytes already holds 10; 9 are added.
        bytes += PlainCellBytes(*dataRuns_, textBytes, m[c].width, w) - static_cast<size_t>(w);
      } else if (dataRuns_ && m[c].plain && laid_.Cell(r, c).find('\x1b') == std::string_view::npos) {
        // Wrapped ASCII: each line its column wide, in the text run.
        bytes += height * (dataRuns_->open.size() + dataRuns_->close.size());
      } else {
        // Rendered in full: a guess, the text and on each of its lines the
        // sequences that a break closes and opens again, at most a few.
        const size_t sequences = textBytes - std::min<size_t>(textBytes, static_cast<size_t>(m[c].width));
        bytes += textBytes + std::min(height, textBytes + 1) * std::min<size_t>(sequences, 48);
      }
    }
    if (t_.rowSeparators) bytes += allColumns * t_.glyphs.bottom.size() + glyphs + 1;
  }
  return bytes;
}

std::string Drawing::Draw() {
  const BorderGlyphs& g = t_.glyphs;
  out_.reserve(estimateBytes());
  if (t_.topBorder) {
    appendRuleLine(g.topLeft, g.top, g.middleTop, g.topRight);
    out_.push_back('\n');
  }
  if (!laid_.headerTexts.empty()) {
    appendHeaderLine();
    if (t_.headerSeparator) {
      out_.push_back('\n');
      appendRuleLine(g.middleLeft, g.top, g.middle, g.middleRight);
    }
    out_.push_back('\n');
  }
  const size_t rows = laid_.Rows();
  // The rule between rows is the same each time, so it is built and measured once, then copied
  // with its line feed.
  std::string rowRule;
  int rowRuleWidth = 0;
  if (t_.rowSeparators && rows > 1) {
    // Ends follow the side borders, as in every other rule, so that the
    // rule stays in line with the cells when a side border is off.
    appendRule(rowRule, t_, g.middleLeft, g.bottom, g.middle, g.middleRight);
    rowRuleWidth = TextWidth(rowRule);
    rowRule.push_back('\n');
  }
  for (size_t r = 0; r < rows; ++r) {
    appendDataRow(r);
    if (t_.rowSeparators && r + 1 < rows) {
      out_.append(rowRule);
      widths_.Add(rowRuleWidth);
    }
  }
  if (t_.bottomBorder) appendRuleLine(g.bottomLeft, g.bottom, g.middleBottom, g.bottomRight);

  const bool cut = laid_.cutWidth > 0 && widths_.widest > laid_.cutWidth;
  if (!cut && widths_.narrowest == widths_.widest) {
    // The last line feed comes from a header or data row and is missing after a bottom rule; an
    // empty text has no back() to look at.
    if (!out_.empty() && out_.back() == '\n') out_.pop_back();
    // A member is not moved by a plain return. The move gives up the text, so a Drawing is good
    // for one Draw.
    return std::move(out_);
  }
  const int excess = widths_.widest - laid_.cutWidth;
  // Lines all 82 cells wide with a cut width of 80 have an excess of 2; if droppablePadding is at
  // least 2, shortening the line ends may be enough.
  if (cut && widths_.narrowest == widths_.widest && excess <= laid_.droppablePadding) {
    return cutEvenLines(out_, laid_.cutWidth, excess);
  }
  // Lines of unequal width, and cuts that reach past the droppable padding, need the full finish.
  return finishTable(out_, laid_.cutWidth);
}

std::string DrawTable(const TextTable& t, const LaidOutCells& cells) { return Drawing(t, cells).Draw(); }

}  // namespace orvo::table
