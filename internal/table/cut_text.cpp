/*
 * Shortens text to a cell width, marking the cut with an ellipsis; whether text fits is judged by
 * the caller's textWidth alone.
 */
#include "internal/table/cut_text.h"

#include "internal/text/utf8.h"
#include "internal/width/text_width.h"
#include "internal/width/truncate.h"

namespace orvo::table {

using width::TextWidth;
using width::TruncateToWidth;

std::string CutAtEnd(std::string_view text, int textWidth, int width) {
  if (textWidth <= width) return std::string(text);
  return TruncateToWidth(text, width, "…");
}

std::string CutAtStart(std::string_view text, int textWidth, int width) {
  if (textWidth <= width) return std::string(text);
  const int room = width - TextWidth("…");
  if (room <= 0) return TruncateToWidth(text, width, "…");
  std::size_t from = text.size();
  // Lengthens the tail one character at a time until it no longer fits: "abcdef" in 4 cells, with
  // a one-cell ellipsis, gives "…def".
  for (std::size_t at = text.size(); at-- > 0;) {
    if (text::IsContinuationByte(static_cast<unsigned char>(text[at]))) continue;
    if (TextWidth(text.substr(at)) > room) break;
    from = at;
  }
  return "…" + std::string(text.substr(from));
}

}  // namespace orvo::table
