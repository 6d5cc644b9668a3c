/*
 * Wraps text in quotes for display, escaping what the chosen form cannot hold. The double-quoted
 * and single-character forms go through text::AppendEscaped, told which quote mark to escape. The
 * backquoted form copies text verbatim, so a scan must accept every character first, or the
 * double-quoted form is used instead.
 */
#include "cmdline/quote.h"

#include "internal/text/escape_controls.h"
#include "internal/text/shown_raw.h"
#include "internal/text/utf8.h"

namespace orvo::cmdline {
namespace {

using text::CodePoint;
using text::DecodeUtf8;

bool canBackquote(std::string_view text) {
  while (!text.empty()) {
    const CodePoint d = DecodeUtf8(text, 0);
    // Backquotes offer no escape, so one inside the text would end the quoting early.
    if (d.invalid || d.value == '`') return false;
    // A tab is the one control that may stand between backquotes: it moves
    // the cursor and does nothing else.
    if (d.value != '\t' && !text::ShownRaw(d.value)) return false;
    text.remove_prefix(d.length);
  }
  return true;
}

}  // namespace

std::string Quote(std::string_view text) {
  std::string out;
  out.reserve(text.size() + 2);
  out += '"';
  text::AppendEscaped(out, text, {text::Notation::Backslash, '"'});
  out += '"';
  return out;
}

std::string QuoteCharacter(std::string_view text) {
  std::string out = "'";
  // Cutting at CharacterLength keeps a multi-byte sequence whole; empty text gives ''.
  text::AppendEscaped(out, text.substr(0, CharacterLength(text)), {text::Notation::Backslash, '\''});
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
    // Items "a b" and "" give [`a b` ``], so spaces and empty items stay distinguishable.
    out += QuoteBackquoted(items[i]);
  }
  out += ']';
  return out;
}

}  // namespace orvo::cmdline
