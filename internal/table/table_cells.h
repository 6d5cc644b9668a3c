#pragma once

#include <string>
#include <string_view>

#include "internal/style/style.h"

namespace orvo::table {

// A cell as the layout measures it, once; the drawing reuses the measure.
struct CellMeasure {
  int width = 0;       // BlockWidth of the text
  bool plain = false;  // IsPlainLine(text)
  bool ascii = false;  // plain, and printable ASCII alone: no sequence
};

// A plain line: printable ASCII and SGR sequences (ESC "[", digits and ";",
// "m"), the last of them, if any, a full reset (ESC "[m" or ESC "[0m"). Such a
// text is one line whose width is its count of printable bytes outside the
// sequences; wrapped at that width or wider, by either word wrap, it comes
// back as it is. The status labels and every ASCII name are plain lines.
bool IsPlainLine(std::string_view text);

CellMeasure MeasureCell(std::string_view text);

// Whether a cell of measure `m` is drawn by AppendPlainCell in a column
// `width` cells wide: a plain line that fits beside the padding, so that
// rendering neither wraps it nor cuts it.
inline bool DrawsAsPlainCell(const CellMeasure& m, const style::LineRuns& runs, int width) {
  return m.plain && width >= 1 && width <= style::kMaxStyleSize &&
         static_cast<long long>(m.width) + runs.leftPadding + runs.rightPadding <= width;
}

// The first line of such a cell, exactly `width` cells: what RenderText makes
// of it with the style's width and max width set to `width` (every further
// line of the block is `width` spaces).
inline void AppendPlainCell(std::string& out, const style::LineRuns& runs, std::string_view text, int textWidth,
                            int width) {
  out.append(static_cast<size_t>(runs.leftPadding), ' ');
  out.append(runs.open);
  out.append(text);
  out.append(runs.close);
  out.append(static_cast<size_t>(width - runs.leftPadding - textWidth), ' ');
}

// The bytes AppendPlainCell writes.
inline size_t PlainCellBytes(const style::LineRuns& runs, size_t textBytes, int textWidth, int width) {
  return runs.open.size() + textBytes + runs.close.size() + static_cast<size_t>(width - textWidth);
}

}  // namespace orvo::table
