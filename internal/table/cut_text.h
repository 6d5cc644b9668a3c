#pragma once

#include <string>
#include <string_view>

namespace orvo::table {

// `text`, `textWidth` cells wide, in at most `width` cells: as it is when it
// fits, otherwise cut at its end, which becomes "…".
std::string CutAtEnd(std::string_view text, int textWidth, int width);

// The same, its end kept: cut at its start, which becomes "…" (the longest
// tail that fits, begun at a character boundary). Where not even "…" and
// one cell fit, it is cut at its end.
std::string CutAtStart(std::string_view text, int textWidth, int width);

}  // namespace orvo::table
