#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace orvo::ui {

// One extended grapheme cluster read from a text.
struct Cluster {
  std::size_t end = 0;        // offset just past the cluster
  int width = 0;              // terminal cells
  char32_t first = 0;         // its first code point (U+FFFD for a bad byte)
  std::uint8_t firstLength = 0;  // bytes of that first code point
  bool firstInvalid = false;  // the first code point stood for a bad byte
};

// Reads the cluster that starts at `pos` (which must be < text.size()).
Cluster NextCluster(std::string_view text, std::size_t pos);

}  // namespace orvo::ui
