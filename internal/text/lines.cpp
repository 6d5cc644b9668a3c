/*
 * Gathers the lines from ForEachLine into a vector; the views dangle once the text's storage goes.
 */
#include "internal/text/lines.h"

namespace orvo::text {

std::vector<std::string_view> SplitLines(std::string_view text) {
  std::vector<std::string_view> lines;
  ForEachLine(text, [&](std::string_view line) { lines.push_back(line); });
  return lines;
}

}  // namespace orvo::text
