#include <algorithm>
#include <cstring>
#include <limits>
#include <optional>
#include <string_view>
#include <vector>

#include "internal/style/join.h"
#include "internal/table/table_draw_state.h"
#include "internal/table/table_frame.h"
#include "internal/table/table_wrap.h"
#include "internal/text/lines.h"
#include "internal/width/text_width.h"

namespace orvo::table {

using style::AlignTop;
using style::JoinBlocks;
using style::kMaxStyleSize;
using style::LineRuns;
using style::NewTextStyle;
using style::TextStyle;
using width::TextWidth;

void Drawing::styleDataCell(size_t r, size_t c) {
  if (laid_.dataStyle) return;
  rowStyles_[c] = t_.CellStyleOf(static_cast<int>(r), laid_.TableColumnOf(c));
  rowRuns_[c] = rowStyles_[c].OneLineRuns();
}

// Splits the wrap of a cell into its lines; false when a line would not fit
// beside the padding, which rendering would then cut.
bool Drawing::wrapCell(size_t c, std::string_view text, const LineRuns& runs, int width) {
  std::string& wrapped = rowCells_[c].buffer;
  std::vector<std::string_view>& lines = rowCells_[c].lines;
  wrapped.clear();
  lines.clear();
  const int limit = width - runs.leftPadding - runs.rightPadding;
  WrapAsciiStyled(text, limit, wrapped);
  text::ForEachLine(wrapped, [&](std::string_view line) { lines.push_back(line); });
  return std::all_of(lines.begin(), lines.end(),
                     [&](std::string_view line) { return line.size() <= static_cast<size_t>(limit); });
}

// Lays out cell c of row r as lines of text that AppendPlainCell draws, when
// rendering would give exactly that: a plain line that fits is its own only
// line; a line of printable ASCII that does not is the lines of its wrap.
bool Drawing::cellLines(size_t r, size_t c) {
  const size_t columns = laid_.dataColumns;
  const CellMeasure& m = laid_.cells[r * columns + c];
  const std::optional<LineRuns>& runs = laid_.dataStyle ? dataRuns_ : rowRuns_[c];
  const int width = t_.columnWidths[c];
  const std::string_view text = laid_.Cell(r, c);
  if (!runs) return false;
  if (DrawsAsPlainCell(m, *runs, width)) {
    rowCells_[c].only = text;
    rowCells_[c].wrapped = false;
    return true;
  }
  if (!m.plain || width < 1 || width > kMaxStyleSize) return false;
  if (width - runs->leftPadding - runs->rightPadding < 1 || !m.ascii) return false;
  rowCells_[c].wrapped = true;
  return wrapCell(c, text, *runs, width);
}

// Draws row r, one line high, when one style draws every data cell and each
// is a plain line that fits beside the padding, as most rows of a listing
// are: every cell as AppendPlainCell writes it, in one pass over the row.
// Returns false, drawing nothing, for any other row.
bool Drawing::appendPlainLineRow(size_t r) {
  const size_t columns = laid_.dataColumns;
  const LineRuns& runs = *dataRuns_;
  const CellMeasure* m = laid_.cells.data() + r * columns;
  const std::string_view left = t_.glyphs.left;
  const std::string_view right = t_.glyphs.right;
  const bool separated = t_.columnSeparators && columns > 1;
  size_t bytes = 1 + (t_.leftBorder ? left.size() : 0) + (t_.rightBorder ? right.size() : 0);
  if (separated) bytes += (columns - 1) * left.size();
  long long width = (t_.leftBorder ? leftWidth_ : 0) + (t_.rightBorder ? rightWidth_ : 0);
  if (separated) width += static_cast<long long>(columns - 1) * leftWidth_;
  for (size_t c = 0; c < columns; ++c) {
    const int w = t_.columnWidths[c];
    if (!DrawsAsPlainCell(m[c], runs, w)) return false;
    bytes += PlainCellBytes(runs, laid_.Cell(r, c).size(), m[c].width, w);
    width += w;
  }
  // Blank first: what is left is the cells' runs and the glyphs.
  const size_t start = out_.size();
  out_.resize(start + bytes, ' ');
  char* p = out_.data() + start;
  // A cell's text, mostly a word or two, is copied by a call; the runs
  // around it, mostly empty or a few bytes, in place.
  auto put = [&p](std::string_view run) {
    if (run.size() >= 8) {
      std::memcpy(p, run.data(), run.size());
    } else {
      for (size_t i = 0; i < run.size(); ++i) p[i] = run[i];
    }
    p += run.size();
  };
  if (t_.leftBorder) put(left);
  for (size_t c = 0; c < columns; ++c) {
    if (c > 0 && t_.columnSeparators) put(left);
    p += runs.leftPadding;
    put(runs.open);
    put(laid_.Cell(r, c));
    put(runs.close);
    p += t_.columnWidths[c] - runs.leftPadding - m[c].width;
  }
  if (t_.rightBorder) put(right);
  *p = '\n';
  widths_.Add(static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max())));
  return true;
}

void Drawing::appendDataRow(size_t r) {
  const int height = t_.dataRowHeights[r];
  const size_t columns = laid_.dataColumns;
  if (height == 1 && dataRuns_ && appendPlainLineRow(r)) return;
  if (!laid_.dataStyle) {
    rowStyles_.resize(columns, NewTextStyle());
    rowRuns_.resize(columns);
    for (size_t c = 0; c < columns; ++c) styleDataCell(r, c);
  }
  rowCells_.resize(columns);
  if (height < 1) {
    appendGeneralRow(r, height);
    return;
  }
  size_t general = 0;
  for (size_t c = 0; c < columns; ++c) {
    rowCells_[c].blockWidth = -1;
    if (cellLines(r, c)) continue;
    ++general;
    renderGeneralCell(r, c, height);
  }
  // A row of rendered blocks alone may come out lower than its height once
  // their final line feeds are gone; joining them decides its lines.
  if (general == columns && !t_.leftBorder && !t_.rightBorder && !(t_.columnSeparators && columns > 1)) {
    appendGeneralRow(r, height);
    return;
  }
  // Every cell is lines that its column holds: each drawn exactly its
  // column wide, blank below its text and cut at the row's height, so the
  // row's lines are the cells' lines side by side. The row's bytes are
  // bounded first and written through a pointer: a row is many short runs.
  const std::string_view left = t_.glyphs.left;
  const std::string_view right = t_.glyphs.right;
  const size_t lines = static_cast<size_t>(height);
  size_t glyphBytes = (t_.leftBorder ? left.size() : 0) + (t_.rightBorder ? right.size() : 0);
  if (t_.columnSeparators && columns > 1) glyphBytes += (columns - 1) * left.size();
  long long width = (t_.leftBorder ? leftWidth_ : 0) + (t_.rightBorder ? rightWidth_ : 0);
  if (t_.columnSeparators && columns > 1) width += static_cast<long long>(columns - 1) * leftWidth_;
  for (size_t c = 0; c < columns; ++c) {
    const RowCell& cell = rowCells_[c];
    width += cell.blockWidth >= 0 ? cell.blockWidth : t_.columnWidths[c];
  }
  if (appendEvenRow(r, lines, static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max())))) {
    return;
  }
  size_t bound = (glyphBytes + 1) * lines;
  for (size_t c = 0; c < columns; ++c) {
    const RowCell& cell = rowCells_[c];
    if (cell.blockWidth >= 0) {
      for (std::string_view line : cell.lines) bound += line.size();
      bound += lines * static_cast<size_t>(cell.blockWidth);
      continue;
    }
    const LineRuns& runs = laid_.dataStyle ? *dataRuns_ : *rowRuns_[c];
    bound += lines * static_cast<size_t>(t_.columnWidths[c]) +
             std::min(cell.lineCount(), lines) * (runs.open.size() + runs.close.size());
    if (!cell.wrapped) bound += cell.only.size();
  }
  // Written to a scratch row and appended as it came out, so that the text
  // grows only by what it holds and stays within the room reserved for it.
  rowBuffer_.resize(std::max(rowBuffer_.size(), bound));
  char* p = rowBuffer_.data();
  // Most runs are a few bytes: copied in place rather than by a call.
  auto put = [&p](std::string_view bytes) {
    const size_t n = bytes.size();
    if (n > 16) {
      std::memcpy(p, bytes.data(), n);
    } else {
      for (size_t i = 0; i < n; ++i) p[i] = bytes[i];
    }
    p += n;
  };
  auto spaces = [&p](size_t n) {
    if (n > 16) {
      std::memset(p, ' ', n);
    } else {
      for (size_t i = 0; i < n; ++i) p[i] = ' ';
    }
    p += n;
  };
  for (size_t at = 0; at < lines; ++at) {
    if (t_.leftBorder) put(left);
    for (size_t c = 0; c < columns; ++c) {
      if (c > 0 && t_.columnSeparators) put(left);
      const int w = t_.columnWidths[c];
      const RowCell& cell = rowCells_[c];
      if (cell.blockWidth >= 0) {
        // A rendered block, joined as blocks are: each line filled with
        // plain spaces to the block's widest, missing lines blank.
        int written = 0;
        if (at < cell.lines.size()) {
          put(cell.lines[at]);
          written = cell.widths[at];
        }
        spaces(static_cast<size_t>(cell.blockWidth - written));
        continue;
      }
      if (at >= cell.lineCount()) {
        spaces(static_cast<size_t>(w));
        continue;
      }
      const LineRuns& runs = laid_.dataStyle ? *dataRuns_ : *rowRuns_[c];
      const std::string_view text = cell.lineAt(at);
      // A wrapped line of ASCII is as wide as it is long; an unwrapped plain
      // line has its measure. The same bytes as AppendPlainCell.
      const int textWidth = cell.wrapped ? static_cast<int>(text.size()) : laid_.cells[r * columns + c].width;
      spaces(static_cast<size_t>(runs.leftPadding));
      put(runs.open);
      put(text);
      put(runs.close);
      spaces(static_cast<size_t>(w - runs.leftPadding - textWidth));
    }
    if (t_.rightBorder) put(right);
    *p++ = '\n';
    widths_.Add(static_cast<int>(std::min<long long>(width, std::numeric_limits<int>::max())));
  }
  out_.append(rowBuffer_.data(), static_cast<size_t>(p - rowBuffer_.data()));
}

// Draws row r when every line of every cell is as many bytes as cells: no
// escape sequence, no rendered block. Then each line of the row is the same
// bytes long, and the row is laid out as a grid: blank first, then each line
// of each cell copied to its place. Returns false, drawing nothing, for any
// other row.
bool Drawing::appendEvenRow(size_t r, size_t lines, int width) {
  const size_t columns = laid_.dataColumns;
  for (size_t c = 0; c < columns; ++c) {
    const RowCell& cell = rowCells_[c];
    if (cell.blockWidth >= 0) return false;
    const LineRuns& runs = laid_.dataStyle ? *dataRuns_ : *rowRuns_[c];
    if (!runs.open.empty() || !runs.close.empty()) return false;
    if (!cell.wrapped && cell.only.size() != static_cast<size_t>(laid_.cells[r * columns + c].width)) return false;
  }
  const std::string_view left = t_.glyphs.left;
  const std::string_view right = t_.glyphs.right;
  // Where each column starts in such a line: the same for every row.
  std::vector<size_t>& offsets = columnOffsets_;
  if (evenLineBytes_ == 0) {
    offsets.resize(columns);
    size_t bytes = t_.leftBorder ? left.size() : 0;
    for (size_t c = 0; c < columns; ++c) {
      if (c > 0 && t_.columnSeparators) bytes += left.size();
      offsets[c] = bytes;
      bytes += static_cast<size_t>(t_.columnWidths[c]);
    }
    if (t_.rightBorder) bytes += right.size();
    evenLineBytes_ = bytes + 1;  // the LF
  }
  const size_t lineBytes = evenLineBytes_;

  const size_t start = out_.size();
  out_.resize(start + lines * lineBytes, ' ');
  char* const base = out_.data() + start;
  for (size_t at = 0; at < lines; ++at) {
    char* const line = base + at * lineBytes;
    if (t_.leftBorder) std::memcpy(line, left.data(), left.size());
    if (t_.columnSeparators) {
      for (size_t c = 1; c < columns; ++c) std::memcpy(line + offsets[c] - left.size(), left.data(), left.size());
    }
    if (t_.rightBorder) std::memcpy(line + lineBytes - 1 - right.size(), right.data(), right.size());
    line[lineBytes - 1] = '\n';
    widths_.Add(width);
  }
  for (size_t c = 0; c < columns; ++c) {
    const RowCell& cell = rowCells_[c];
    const LineRuns& runs = laid_.dataStyle ? *dataRuns_ : *rowRuns_[c];
    const size_t count = std::min(cell.lineCount(), lines);
    char* at = base + offsets[c] + static_cast<size_t>(runs.leftPadding);
    for (size_t i = 0; i < count; ++i, at += lineBytes) {
      const std::string_view text = cell.lineAt(i);
      if (text.size() > 16) {
        std::memcpy(at, text.data(), text.size());
      } else {
        for (size_t k = 0; k < text.size(); ++k) at[k] = text[k];
      }
    }
  }
  return true;
}

// Renders cell c of row r in its style and keeps its lines and their widths.
void Drawing::renderGeneralCell(size_t r, size_t c, int height) {
  const TextStyle& style = laid_.dataStyle ? *laid_.dataStyle : rowStyles_[c];
  RowCell& cell = rowCells_[c];
  std::string& block = cell.buffer;
  block = renderCell(style, t_.columnWidths[c], height, laid_.Cell(r, c));
  while (!block.empty() && block.back() == '\n') block.pop_back();
  std::vector<std::string_view>& lines = cell.lines;
  std::vector<int>& widths = cell.widths;
  lines.clear();
  widths.clear();
  int widest = 0;
  text::ForEachLine(block, [&](std::string_view line) {
    lines.push_back(line);
    widths.push_back(TextWidth(line));
    widest = std::max(widest, widths.back());
  });
  cell.blockWidth = widest;
}

void Drawing::appendGeneralRow(size_t r, int height) {
  const size_t columns = laid_.dataColumns;
  const CellMeasure* m = laid_.cells.data() + r * columns;
  blocks_.clear();
  if (t_.leftBorder) blocks_.push_back(glyphColumn(t_.glyphs.left, height));
  for (size_t c = 0; c < columns; ++c) {
    if (c > 0 && t_.columnSeparators) blocks_.push_back(glyphColumn(t_.glyphs.left, height));
    const int w = t_.columnWidths[c];
    const std::string_view text = laid_.Cell(r, c);
    const std::optional<LineRuns>& runs = laid_.dataStyle ? dataRuns_ : rowRuns_[c];
    if (height >= 1 && runs && DrawsAsPlainCell(m[c], *runs, w)) {
      std::string block;
      block.reserve(PlainCellBytes(*runs, text.size(), m[c].width, w) +
                    static_cast<size_t>(height - 1) * (static_cast<size_t>(w) + 1));
      AppendPlainCell(block, *runs, text, m[c].width, w);
      for (int line = 1; line < height; ++line) {
        block.push_back('\n');
        block.append(static_cast<size_t>(w), ' ');
      }
      blocks_.push_back(std::move(block));
      continue;
    }
    const TextStyle& style = laid_.dataStyle ? *laid_.dataStyle : rowStyles_[c];
    std::string cell = renderCell(style, w, height, text);
    while (!cell.empty() && cell.back() == '\n') cell.pop_back();
    blocks_.push_back(std::move(cell));
  }
  if (t_.rightBorder) blocks_.push_back(glyphColumn(t_.glyphs.right, height));
  // Blocks of one line each join as they stand: every block is exactly as
  // wide as its only line, so joining would add nothing.
  const bool oneLine = std::none_of(blocks_.begin(), blocks_.end(),
                                    [](const std::string& b) { return b.find('\n') != std::string::npos; });
  const size_t start = out_.size();
  if (oneLine) {
    for (const std::string& block : blocks_) out_.append(block);
  } else {
    out_.append(JoinBlocks(AlignTop, std::span<const std::string>(blocks_)));
  }
  widths_.AddLines(std::string_view(out_).substr(start));
  out_.push_back('\n');
}

}  // namespace orvo::table
