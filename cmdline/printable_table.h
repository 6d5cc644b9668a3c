#pragma once

#include <cstddef>

namespace orvo::cmdline {

// Inclusive ranges of printable runes, sorted and disjoint.
struct RuneRange {
  char32_t first;
  char32_t last;
};

extern const RuneRange kPrintableRanges[];
extern const std::size_t kPrintableRangeCount;

}  // namespace orvo::cmdline
