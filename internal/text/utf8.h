#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvo::text {

// One code point read from UTF-8. A byte that does not begin a valid, shortest
// encoding of a scalar value reads as U+FFFD, one byte long, with `invalid`
// set: the reader always moves on and never skips a byte that could start a
// character. Every reader of UTF-8 in the program goes through here, so the
// parser, the JSON writer, the display filter and the cell measure agree on
// what is a character.
struct CodePoint {
  char32_t value = 0;
  std::uint8_t length = 0;
  bool invalid = false;
};

inline constexpr char32_t kReplacementCharacter = 0xFFFD;

// A byte that only carries on a sequence (10xxxxxx).
inline bool IsContinuationByte(unsigned char b) { return (b & 0xC0) == 0x80; }

// The code point at `p`, with `avail` (at least 1) bytes readable from there.
// Inline: the cluster scanner decodes every code point of a text with it.
inline CodePoint DecodeUtf8(const unsigned char* p, std::size_t avail) {
  const unsigned b0 = p[0];
  if (b0 < 0x80) return {b0, 1, false};
  constexpr CodePoint kBad{kReplacementCharacter, 1, true};
  if (b0 < 0xC2 || b0 > 0xF4) return kBad;
  if (b0 < 0xE0) {
    if (avail < 2 || !IsContinuationByte(p[1])) return kBad;
    return {((b0 & 0x1Fu) << 6) | (p[1] & 0x3Fu), 2, false};
  }
  // The second byte's range rules out overlong forms, surrogates and values
  // above U+10FFFF.
  unsigned lo = 0x80, hi = 0xBF;
  if (b0 == 0xE0) lo = 0xA0;
  if (b0 == 0xED) hi = 0x9F;
  if (b0 == 0xF0) lo = 0x90;
  if (b0 == 0xF4) hi = 0x8F;
  if (avail < 2 || p[1] < lo || p[1] > hi) return kBad;
  if (b0 < 0xF0) {
    if (avail < 3 || !IsContinuationByte(p[2])) return kBad;
    return {((b0 & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu), 3, false};
  }
  if (avail < 4 || !IsContinuationByte(p[2]) || !IsContinuationByte(p[3])) return kBad;
  return {((b0 & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu), 4, false};
}

// The code point at `pos`, which must be below text.size().
inline CodePoint DecodeUtf8(std::string_view text, std::size_t pos) {
  return DecodeUtf8(reinterpret_cast<const unsigned char*>(text.data()) + pos, text.size() - pos);
}

// Appends the UTF-8 form of a scalar value (below 0x110000, no surrogate).
// Inline: the plain wrap copies every byte it keeps through here.
inline void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

}  // namespace orvo::text
