#pragma once

#include <algorithm>
#include <limits>
#include <string>
#include <string_view>

#include "internal/width/text_width.h"

// The finishing of a drawn table and the line widths that tell whether it is
// needed. Internal to the table drawing.

namespace orvo::table {

// Pads every line to the widest and cuts it to the fit width. The drawn text
// ends with the LF of its last row; that LF ends the table, it starts no line.
std::string finishTable(std::string_view drawn, int fitWidth);

// Lines all `width + excess` cells wide cut to `width`: a line that ends in
// `excess` spaces loses them, any other is cut keeping the escape sequences
// after the cut, so that a colour opened before it is still closed. For the
// padding after the last cell of a row kept whole, which is all the edge
// takes: the lines need no measuring. The text ends as `finishTable`'s.
std::string cutEvenLines(std::string_view drawn, int width, int excess);

// The widths of the lines drawn so far. When all are equal and none is
// wider than the fit width, finishing changes nothing.
struct LineWidths {
  int narrowest = std::numeric_limits<int>::max();
  int widest = 0;
  void Add(int width) {
    narrowest = std::min(narrowest, width);
    widest = std::max(widest, width);
  }
  void AddLines(std::string_view text) {
    while (true) {
      const size_t end = text.find('\n');
      Add(width::TextWidth(text.substr(0, end)));
      if (end == std::string_view::npos) return;
      text.remove_prefix(end + 1);
    }
  }
};

}  // namespace orvo::table
