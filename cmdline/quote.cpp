/*
 * Quotes user text for messages by decoding it one UTF-8 character at a time. Each character is
 * escaped as a byte if invalid, given a backslash if it would end or alter the literal, escaped by
 * AppendNonPrintable if it does not print, or else copied. The list form prefers backquotes and
 * falls back to double quotes.
 */
#include "cmdline/quote.h"

#include "internal/text/escape_controls.h"
#include "internal/text/utf8.h"

namespace orvo::cmdline {
namespace {

using text::AppendByteEscape;
using text::AppendNonPrintable;
using text::CodePoint;
using text::DecodeUtf8;

std::string quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  while (!text.empty()) {
    const CodePoint d = DecodeUtf8(text, 0);
    if (d.invalid) {
      AppendByteEscape(out, static_cast<unsigned char>(text[0]));
    } else if (d.value == '"' || d.value == '\\') {
      out += '\\';
      out += static_cast<char>(d.value);
    } else if (!AppendNonPrintable(out, d.value)) {
      out.append(text.substr(0, d.length));
    }
    text.remove_prefix(d.length);
  }
  out += '"';
  return out;
}

// Nothing can be escaped between backquotes, so one unfit character rules them out for the whole
// text.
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

std::string Quote(std::string_view text) { return quote(text); }

std::string QuoteCharacter(std::string_view text) {
  if (text.empty()) return "''";
  const CodePoint d = DecodeUtf8(text, 0);
  std::string out = "'";
  if (d.invalid) {
    AppendByteEscape(out, static_cast<unsigned char>(text[0]));
  } else if (d.value == '\'' || d.value == '\\') {
    out += '\\';
    out += static_cast<char>(d.value);
  } else if (!AppendNonPrintable(out, d.value)) {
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
    // {"a", "b`c"} becomes [`a` "b`c"]; an empty list gives [].
    out += QuoteBackquoted(items[i]);
  }
  out += ']';
  return out;
}

}  // namespace orvo::cmdline
