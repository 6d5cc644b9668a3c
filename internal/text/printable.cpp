/*
 * Answers by binary search in a sorted range table, with the ASCII space let through first.
 */
#include "internal/text/printable.h"

#include <algorithm>

#include "internal/text/unicode_tables.h"

namespace orvo::text {

bool IsPrintable(char32_t cp) {
  if (cp == ' ') return true;
  const CodePointRange* end = kPrintableRanges + kPrintableRangeCount;
  const CodePointRange* it = std::upper_bound(kPrintableRanges, end, cp,
                                              [](char32_t c, const CodePointRange& range) { return c < range.first; });
  // At the table's start, no range begins at or before cp.
  return it != kPrintableRanges && cp <= (it - 1)->last;
}

}  // namespace orvo::text
