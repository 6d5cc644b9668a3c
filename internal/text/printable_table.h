#pragma once

#include <cstddef>

namespace orvo::text {

// Inclusive ranges of the code points that print (graphic characters and
// space separators), sorted and disjoint.
struct CodePointRange {
  char32_t first;
  char32_t last;
};

extern const CodePointRange kPrintableRanges[];
extern const std::size_t kPrintableRangeCount;

}  // namespace orvo::text
