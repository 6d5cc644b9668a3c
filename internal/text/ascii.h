#pragma once

#include <cstring>
#include <string_view>

namespace orvo::text {

// ASCII white space: space, tab, line feed, vertical tab, form feed, carriage
// return.
constexpr bool IsAsciiSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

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

// Whether every byte of `text` is printable ASCII (0x20..0x7E): one cell a
// byte, nothing to decode, defuse or measure.
inline bool IsPrintableAscii(std::string_view text) {
  while (text.size() >= 8) {
    unsigned long long word;
    std::memcpy(&word, text.data(), 8);
    if (!AllPrintable8(word)) return false;
    text.remove_prefix(8);
  }
  for (char ch : text) {
    const auto b = static_cast<unsigned char>(ch);
    if (b < 0x20 || b > 0x7e) return false;
  }
  return true;
}

}  // namespace orvo::text
