/*
 * Squares off drawn table text in one of two ways. One measures each line, then pads it to the
 * widest or cuts it to the fit width; the other trusts that the lines are already even and
 * compares bytes instead of measuring. Both drop a single closing LF first and return text without
 * it.
 */
#include "internal/table/table_finish.h"

#include <vector>

#include "internal/text/lines.h"
#include "internal/width/truncate.h"

namespace orvo::table {

using text::ForEachLine;
using width::TextWidth;
using width::TruncateToWidth;

std::string finishTable(std::string_view drawn, int fitWidth) {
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
  // A fit width of 0 or less means no limit.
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
    // Padding comes before the cut so that short lines reach the fit width too: with widths 3 and
    // 10 and a fit of 8, the first grows to 10, then is cut to 8.
    padded.append(static_cast<size_t>(widest - widths[i]), ' ');
    out.append(TruncateToWidth(padded, fitWidth, ""));
  }
  return out;
}

std::string cutEvenLines(std::string_view drawn, int width, int excess) {
  if (!drawn.empty() && drawn.back() == '\n') drawn.remove_suffix(1);
  std::string out;
  out.reserve(drawn.size());
  const std::string padding(static_cast<size_t>(std::max(excess, 0)), ' ');
  bool first = true;
  ForEachLine(drawn, [&](std::string_view line) {
    if (!first) out.push_back('\n');
    first = false;
    // With an excess of 0 or less the padding is empty, so each line matches and stays whole.
    if (line.ends_with(padding)) {
      out.append(line.substr(0, line.size() - padding.size()));
    } else {
      out.append(TruncateToWidth(line, width, ""));
    }
  });
  return out;
}

}  // namespace orvo::table
