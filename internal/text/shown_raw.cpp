#include "internal/text/shown_raw.h"

#include <algorithm>

#include "internal/text/printable_table.h"

namespace orvo::text {

bool ShownRaw(char32_t cp) {
  if (cp == 0x200C || cp == 0x200D) return true;
  const CodePointRange* end = kPrintableRanges + kPrintableRangeCount;
  const CodePointRange* it = std::upper_bound(kPrintableRanges, end, cp,
                                              [](char32_t c, const CodePointRange& range) { return c < range.first; });
  return it != kPrintableRanges && cp <= (it - 1)->last;
}

}  // namespace orvo::text
