#include "internal/table/table_cells.h"

#include <cstring>

#include "internal/text/ascii.h"
#include "internal/width/text_width.h"

namespace orvo::table {

using style::kMaxStyleSize;
using width::BlockWidth;
namespace {

constexpr char kEsc = '\x1b';

// Scans `text` as a plain line; counts its printable bytes into `width` and
// sets `sequences` when it meets an escape sequence.
bool scanPlainLine(std::string_view text, long long& width, bool& sequences) {
  bool penOpen = false;
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    // Runs of printable ASCII, most of every cell, eight bytes a step.
    while (n - i >= 8) {
      unsigned long long word;
      std::memcpy(&word, text.data() + i, 8);
      if (!text::AllPrintable8(word)) break;
      width += 8;
      i += 8;
    }
    if (i == n) break;
    // A tail shorter than a word: the text's last eight bytes, read at once,
    // cover it. Those before the tail were taken already, as text or as part
    // of a sequence, so all eight printable means the tail is.
    if (n - i < 8 && n >= 8) {
      unsigned long long word;
      std::memcpy(&word, text.data() + n - 8, 8);
      if (text::AllPrintable8(word)) {
        width += static_cast<long long>(n - i);
        break;
      }
    }
    const auto b = static_cast<unsigned char>(text[i]);
    if (b >= 0x20 && b <= 0x7e) {
      ++width;
      ++i;
      continue;
    }
    if (b != kEsc || i + 1 >= n || text[i + 1] != '[') return false;
    size_t j = i + 2;
    while (j < n && ((text[j] >= '0' && text[j] <= '9') || text[j] == ';')) ++j;
    if (j >= n || text[j] != 'm') return false;
    sequences = true;
    const std::string_view params = text.substr(i + 2, j - i - 2);
    // Only a bare reset is known to leave no attribute behind; any other
    // sequence may, and would be carried across a break.
    penOpen = !(params.empty() || params == "0");
    i = j + 1;
  }
  return !penOpen;
}

}  // namespace

bool IsPlainLine(std::string_view text) {
  long long width = 0;
  bool sequences = false;
  return scanPlainLine(text, width, sequences);
}

CellMeasure MeasureCell(std::string_view text) {
  long long width = 0;
  bool sequences = false;
  if (scanPlainLine(text, width, sequences) && width <= kMaxStyleSize) {
    return {static_cast<int>(width), true, !sequences};
  }
  return {BlockWidth(text), false, false};
}

}  // namespace orvo::table
