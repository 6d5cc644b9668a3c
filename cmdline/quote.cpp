#include "cmdline/quote.h"

#include <algorithm>

#include "cmdline/printable_table.h"

namespace orvo::cmdline {
namespace {

constexpr char kHex[] = "0123456789abcdef";

struct Decoded {
  char32_t rune;
  std::size_t width;  // 0: the first byte starts no valid sequence
};

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
Decoded decode(std::string_view s) {
  auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
  unsigned char b0 = byte(0);
  if (b0 < 0x80) return {b0, 1};
  auto continuation = [&](std::size_t i, unsigned char lo = 0x80, unsigned char hi = 0xBF) {
    return i < s.size() && byte(i) >= lo && byte(i) <= hi;
  };
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    if (continuation(1)) return {char32_t(b0 & 0x1F) << 6 | (byte(1) & 0x3F), 2};
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    unsigned char lo = b0 == 0xE0 ? 0xA0 : 0x80;
    unsigned char hi = b0 == 0xED ? 0x9F : 0xBF;
    if (continuation(1, lo, hi) && continuation(2)) {
      return {char32_t(b0 & 0x0F) << 12 | char32_t(byte(1) & 0x3F) << 6 | (byte(2) & 0x3F), 3};
    }
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    unsigned char lo = b0 == 0xF0 ? 0x90 : 0x80;
    unsigned char hi = b0 == 0xF4 ? 0x8F : 0xBF;
    if (continuation(1, lo, hi) && continuation(2) && continuation(3)) {
      return {char32_t(b0 & 0x07) << 18 | char32_t(byte(1) & 0x3F) << 12 |
                  char32_t(byte(2) & 0x3F) << 6 | (byte(3) & 0x3F),
              4};
    }
  }
  return {0, 0};
}

void appendHex(std::string& out, char32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

void appendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  appendHex(out, byte, 2);
}

// Escapes for a rune that does not print; false for one that does.
bool appendNonPrintable(std::string& out, char32_t rune) {
  if (IsPrintable(rune)) return false;
  switch (rune) {
    case '\a': out += "\\a"; return true;
    case '\b': out += "\\b"; return true;
    case '\f': out += "\\f"; return true;
    case '\n': out += "\\n"; return true;
    case '\r': out += "\\r"; return true;
    case '\t': out += "\\t"; return true;
    case '\v': out += "\\v"; return true;
    default: break;
  }
  if (rune < ' ' || rune == 0x7F) {
    appendByteEscape(out, static_cast<unsigned char>(rune));
  } else if (rune < 0x10000) {
    out += "\\u";
    appendHex(out, rune, 4);
  } else {
    out += "\\U";
    appendHex(out, rune, 8);
  }
  return true;
}

std::string escape(std::string_view text, bool quoted) {
  std::string out;
  out.reserve(text.size() + 2);
  if (quoted) out += '"';
  while (!text.empty()) {
    Decoded d = decode(text);
    if (d.width == 0) {
      appendByteEscape(out, static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    if (quoted && (d.rune == '"' || d.rune == '\\')) {
      out += '\\';
      out += static_cast<char>(d.rune);
    } else if (!appendNonPrintable(out, d.rune)) {
      out.append(text.substr(0, d.width));
    }
    text.remove_prefix(d.width);
  }
  if (quoted) out += '"';
  return out;
}

bool canBackquote(std::string_view text) {
  while (!text.empty()) {
    Decoded d = decode(text);
    if (d.width == 0) return false;
    text.remove_prefix(d.width);
    if (d.width > 1) {
      // A byte-order mark is invisible between backquotes.
      if (d.rune == 0xFEFF) return false;
      continue;
    }
    if ((d.rune < ' ' && d.rune != '\t') || d.rune == '`' || d.rune == 0x7F) return false;
  }
  return true;
}

}  // namespace

bool IsPrintable(char32_t rune) {
  if (rune == ' ') return true;
  const RuneRange* end = kPrintableRanges + kPrintableRangeCount;
  const RuneRange* it = std::upper_bound(kPrintableRanges, end, rune,
                                         [](char32_t r, const RuneRange& range) { return r < range.first; });
  return it != kPrintableRanges && rune <= (it - 1)->last;
}

std::string Quote(std::string_view text) { return escape(text, true); }

std::string EscapeControls(std::string_view text) { return escape(text, false); }

std::string QuoteCharacter(std::string_view text) {
  if (text.empty()) return "''";
  Decoded d = decode(text);
  std::string out = "'";
  if (d.width == 0) {
    appendByteEscape(out, static_cast<unsigned char>(text[0]));
  } else if (d.rune == '\'' || d.rune == '\\') {
    out += '\\';
    out += static_cast<char>(d.rune);
  } else if (!appendNonPrintable(out, d.rune)) {
    out.append(text.substr(0, d.width));
  }
  out += '\'';
  return out;
}

std::size_t CharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  Decoded d = decode(text);
  return d.width == 0 ? 1 : d.width;
}

std::string QuoteBackquoted(std::string_view text) {
  if (!canBackquote(text)) return Quote(text);
  std::string out;
  out.reserve(text.size() + 2);
  out += '`';
  out.append(text);
  out += '`';
  return out;
}

std::string QuoteList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ' ';
    out += QuoteBackquoted(items[i]);
  }
  out += ']';
  return out;
}

}  // namespace orvo::cmdline
