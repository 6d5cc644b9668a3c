/*
 * Builds the pieces of a table's frame as text: a horizontal rule appended to the output without a
 * closing LF, and a glyph repeated down a column, with a check on which glyphs have a predictable
 * width.
 */
#include "internal/table/table_frame.h"

#include <algorithm>
#include <cstring>

namespace orvo::table {

void appendRule(std::string& out, const TextTable& t, std::string_view leftEnd, std::string_view fill,
                std::string_view junction, std::string_view rightEnd) {
  if (t.leftBorder) out.append(leftEnd);
  for (size_t c = 0; c < t.columnWidths.size(); ++c) {
    if (c > 0 && t.columnSeparators) out.append(junction);
    if (fill.size() == 1) {
      out.append(static_cast<size_t>(std::max(t.columnWidths[c], 0)), fill[0]);
      continue;
    }
    // The glyph once, then the part already written copied after itself.
    const size_t start = out.size();
    const size_t total = fill.size() * static_cast<size_t>(std::max(t.columnWidths[c], 0));
    // At width 0 there is no room even for the first glyph, and copying it would write past the
    // resized text.
    if (total == 0) continue;
    out.resize(start + total);
    char* const first = out.data() + start;
    std::memcpy(first, fill.data(), fill.size());
    // The written part doubles each round, and n never exceeds it, so source and target don't
    // overlap: a 3-byte glyph at width 5 grows 3, 6, 12, 15 bytes.
    for (size_t done = fill.size(); done < total;) {
      const size_t n = std::min(done, total - done);
      std::memcpy(first + done, first, n);
      done += n;
    }
  }
  if (t.rightBorder) out.append(rightEnd);
}

bool standsAlone(std::string_view glyph) {
  if (glyph.size() == 1) return glyph[0] >= 0x20 && glyph[0] <= 0x7e;
  // The casts keep the range test right where char is signed.
  return glyph.size() == 3 && glyph[0] == '\xe2' && (glyph[1] == '\x94' || glyph[1] == '\x95') &&
         static_cast<unsigned char>(glyph[2]) >= 0x80 && static_cast<unsigned char>(glyph[2]) <= 0xbf;
}

std::string glyphColumn(std::string_view glyph, int height) {
  std::string block;
  block.reserve((glyph.size() + 1) * static_cast<size_t>(std::max(height, 1)));
  // A height of 0 or less gives an empty block.
  for (int i = 0; i < height; ++i) {
    if (i > 0) block.push_back('\n');
    block.append(glyph);
  }
  return block;
}

}  // namespace orvo::table
