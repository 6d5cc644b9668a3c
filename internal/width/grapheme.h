#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "internal/text/utf8.h"

namespace orvo::width {

// The property byte of a code point (text::CodePointProperties, from
// internal/text/unicode_tables.h), reading ASCII from a small table of its
// own: most text around a cluster is ASCII, and the three-stage lookup costs
// three dependent loads. Equal to CodePointProperties for every code point.
std::uint8_t PropertiesOf(char32_t cp);

// The cells one code point takes on its own.
int CodePointWidth(char32_t cp);

// One extended grapheme cluster read from a text.
struct Cluster {
  std::size_t end = 0;    // offset just past the cluster
  int width = 0;          // terminal cells
  text::CodePoint first;  // its first code point
  std::uint8_t firstProps = 0;
};

// Reads the extended grapheme cluster that starts at `pos` (below
// text.size()) and measures it.
Cluster NextCluster(std::string_view text, std::size_t pos);

// Measures the cluster at `pos` and every cluster straight after it that also
// begins with a UTF-8 lead byte (0xC2..0xF4), stopping at the first one that
// does not: the same as NextCluster in a loop, but each code point is decoded
// once, and a code point that plainly ends its cluster skips the rules.
struct ClusterRun {
  std::size_t end = 0;
  long long width = 0;
};
ClusterRun MeasureClusters(std::string_view text, std::size_t pos);

}  // namespace orvo::width
