#include "internal/text/shown_raw.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "internal/text/unicode_tables.h"

namespace orvo::text {
namespace {

bool inPrintableTable(char32_t cp) {
  const CodePointRange* end = kPrintableRanges + kPrintableRangeCount;
  const CodePointRange* it = std::upper_bound(kPrintableRanges, end, cp,
                                              [](char32_t c, const CodePointRange& range) { return c < range.first; });
  return it != kPrintableRanges && cp <= (it - 1)->last;
}

// The table's answer for every code point of the Basic Multilingual Plane,
// one bit each (8 KB), made on first use: names in any script are read a
// code point at a time, and a bit is cheaper than a search.
using PlaneBits = std::array<std::uint64_t, 0x10000 / 64>;

PlaneBits planeBits() {
  PlaneBits bits{};
  for (std::size_t i = 0; i < kPrintableRangeCount && kPrintableRanges[i].first < 0x10000; ++i) {
    const char32_t last = std::min<char32_t>(kPrintableRanges[i].last, 0xFFFF);
    for (char32_t c = kPrintableRanges[i].first; c <= last; ++c) bits[c / 64] |= std::uint64_t{1} << (c % 64);
  }
  return bits;
}

}  // namespace

bool ShownRaw(char32_t cp) {
  // ASCII and C1 without the table: most of any text is ASCII.
  if (cp < 0xA0) return cp >= 0x20 && cp < 0x7F;
  if (cp == 0x200C || cp == 0x200D) return true;
  if (cp < 0x10000) {
    static const PlaneBits bits = planeBits();
    return (bits[cp / 64] >> (cp % 64)) & 1;
  }
  return inPrintableTable(cp);
}

}  // namespace orvo::text
