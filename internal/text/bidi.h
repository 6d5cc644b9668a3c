#pragma once

namespace orvo::text {

// The bidirectional formatting characters: the Arabic letter mark, the
// left-to-right and right-to-left marks, embeddings, overrides and isolates.
// They take no cell, yet reorder what a terminal shows around them, so text
// from outside is never shown with them raw.
inline constexpr bool IsBidiControl(char32_t c) {
  return c == 0x061C || c == 0x200E || c == 0x200F || (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

}  // namespace orvo::text
