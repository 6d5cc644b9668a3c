#include "cmdline/quote.h"

#include <algorithm>

#include "cmdline/printable_table.h"
#include "internal/text/utf8.h"

namespace orvo::cmdline {
namespace {

using text::CodePoint;
using text::DecodeUtf8;

constexpr char kHex[] = "0123456789abcdef";

void appendHex(std::string& out, char32_t value, int digits) {
  for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4) out += kHex[(value >> shift) & 0xF];
}

void appendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  appendHex(out, byte, 2);
}

// Escapes for a code point that does not print; false for one that does.
bool appendNonPrintable(std::string& out, char32_t cp) {
  if (IsPrintable(cp)) return false;
  switch (cp) {
    case '\a': out += "\\a"; return true;
    case '\b': out += "\\b"; return true;
    case '\f': out += "\\f"; return true;
    case '\n': out += "\\n"; return true;
    case '\r': out += "\\r"; return true;
    case '\t': out += "\\t"; return true;
    case '\v': out += "\\v"; return true;
    default: break;
  }
  if (cp < ' ' || cp == 0x7F) {
    appendByteEscape(out, static_cast<unsigned char>(cp));
  } else if (cp < 0x10000) {
    out += "\\u";
    appendHex(out, cp, 4);
  } else {
    out += "\\U";
    appendHex(out, cp, 8);
  }
  return true;
}

std::string escape(std::string_view text, bool quoted) {
  std::string out;
  out.reserve(text.size() + 2);
  if (quoted) out += '"';
  while (!text.empty()) {
    const CodePoint d = DecodeUtf8(text, 0);
    if (d.invalid) {
      appendByteEscape(out, static_cast<unsigned char>(text[0]));
      text.remove_prefix(1);
      continue;
    }
    if (quoted && (d.value == '"' || d.value == '\\')) {
      out += '\\';
      out += static_cast<char>(d.value);
    } else if (!appendNonPrintable(out, d.value)) {
      out.append(text.substr(0, d.length));
    }
    text.remove_prefix(d.length);
  }
  if (quoted) out += '"';
  return out;
}

bool canBackquote(std::string_view text) {
  while (!text.empty()) {
    const CodePoint d = DecodeUtf8(text, 0);
    if (d.invalid) return false;
    text.remove_prefix(d.length);
    if (d.length > 1) {
      // A byte-order mark is invisible between backquotes.
      if (d.value == 0xFEFF) return false;
      continue;
    }
    if ((d.value < ' ' && d.value != '\t') || d.value == '`' || d.value == 0x7F) return false;
  }
  return true;
}

}  // namespace

bool IsPrintable(char32_t cp) {
  if (cp == ' ') return true;
  const CodePointRange* end = kPrintableRanges + kPrintableRangeCount;
  const CodePointRange* it = std::upper_bound(kPrintableRanges, end, cp,
                                              [](char32_t c, const CodePointRange& range) { return c < range.first; });
  return it != kPrintableRanges && cp <= (it - 1)->last;
}

std::string Quote(std::string_view text) { return escape(text, true); }

std::string EscapeControls(std::string_view text) { return escape(text, false); }

std::string QuoteCharacter(std::string_view text) {
  if (text.empty()) return "''";
  const CodePoint d = DecodeUtf8(text, 0);
  std::string out = "'";
  if (d.invalid) {
    appendByteEscape(out, static_cast<unsigned char>(text[0]));
  } else if (d.value == '\'' || d.value == '\\') {
    out += '\\';
    out += static_cast<char>(d.value);
  } else if (!appendNonPrintable(out, d.value)) {
    out.append(text.substr(0, d.length));
  }
  out += '\'';
  return out;
}

std::size_t CharacterLength(std::string_view text) {
  if (text.empty()) return 0;
  return DecodeUtf8(text, 0).length;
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
