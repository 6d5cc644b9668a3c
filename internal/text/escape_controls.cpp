#include "internal/text/escape_controls.h"

#include "internal/text/ascii.h"
#include "internal/text/hex.h"
#include "internal/text/shown_raw.h"
#include "internal/text/utf8.h"

namespace orvo::text {
namespace {

constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

void appendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  AppendHex(out, byte, 2);
}

void appendCodePointEscape(std::string& out, char32_t cp) {
  switch (cp) {
    case '\a': out += "\\a"; return;
    case '\b': out += "\\b"; return;
    case '\f': out += "\\f"; return;
    case '\n': out += "\\n"; return;
    case '\r': out += "\\r"; return;
    case '\t': out += "\\t"; return;
    case '\v': out += "\\v"; return;
    default: break;
  }
  if (cp < ' ' || cp == 0x7F) {
    appendByteEscape(out, static_cast<unsigned char>(cp));
  } else if (cp < 0x10000) {
    out += "\\u";
    AppendHex(out, cp, 4);
  } else {
    out += "\\U";
    AppendHex(out, cp, 8);
  }
}

}  // namespace

void AppendEscaped(std::string& out, std::string_view text, EscapePolicy policy) {
  const bool replace = policy.notation == Notation::Replacement;
  // Printable ASCII, what names and most arguments are, has nothing to
  // escape unless a quote stands around it.
  if (policy.quote == '\0' && IsPrintableAscii(text)) {
    out.append(text);
    return;
  }
  // What is shown raw is copied a run at a time, up to the next code point
  // or byte that is written otherwise.
  std::size_t run = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const CodePoint d = DecodeUtf8(text, pos);
    const bool quoted =
        policy.quote != '\0' && (d.value == static_cast<unsigned char>(policy.quote) || d.value == '\\');
    if (!d.invalid && !quoted && ShownRaw(d.value)) {
      pos += d.length;
      continue;
    }
    out.append(text.substr(run, pos - run));
    if (quoted) {
      out += '\\';
      out += static_cast<char>(d.value);
    } else if (replace) {
      out.append(kReplacement);
    } else if (d.invalid) {
      appendByteEscape(out, static_cast<unsigned char>(text[pos]));
    } else {
      appendCodePointEscape(out, d.value);
    }
    pos += d.length;
    run = pos;
  }
  out.append(text.substr(run));
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  AppendEscaped(out, text, {});
  return out;
}

}  // namespace orvo::text
