#pragma once

#include <string>
#include <string_view>

namespace orvo::ui {

// Terminal cells that `text` takes on one line. Escape sequences and control
// characters (line feeds included) take none; a grapheme cluster takes its
// display width.
int TextWidth(std::string_view text);

// The widest line of a block (lines split at LF); 0 for the empty text.
int BlockWidth(std::string_view text);

// The number of LF bytes plus one.
int BlockHeight(std::string_view text);

// Cuts `text` to `width` cells and puts `tail` where the first character was
// dropped. Every escape sequence is kept, also after the cut, so a closing
// reset survives. Returns the empty text when the tail alone is too wide.
std::string TruncateToWidth(std::string_view text, int width, std::string_view tail);

namespace detail {
// TextWidth without its ASCII fast path: every byte goes through the escape
// recogniser. Kept so that a test can prove the two equal.
int TextWidthGeneral(std::string_view text);

// True when all eight bytes of `word` are 0x20..0x7E. Each byte is judged on
// its own (no carry crosses a byte), so checking every byte value in every
// position checks every input.
constexpr bool AllPrintable8(unsigned long long word) {
  constexpr unsigned long long kOnes = 0x0101010101010101ull;
  constexpr unsigned long long kHigh = 0x8080808080808080ull;
  unsigned long long low7 = word & ~kHigh;
  unsigned long long atLeastSpace = low7 + kOnes * 0x60;  // high bit set when >= 0x20
  unsigned long long isDel = low7 + kOnes;                // high bit set when == 0x7F
  return (~word & atLeastSpace & ~isDel & kHigh) == kHigh;
}
}  // namespace detail

}  // namespace orvo::ui
