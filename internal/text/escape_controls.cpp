/*
 * Makes text printable one code point at a time: EscapeControls decodes, writes malformed bytes as
 * byte escapes and offers the rest to AppendNonPrintable, whose false return means the original
 * bytes are copied.
 */
#include "internal/text/escape_controls.h"

#include "internal/text/hex.h"
#include "internal/text/printable.h"
#include "internal/text/utf8.h"

namespace orvo::text {

void AppendByteEscape(std::string& out, unsigned char byte) {
  out += "\\x";
  AppendHex(out, byte, 2);
}

bool AppendNonPrintable(std::string& out, char32_t cp) {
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
    AppendByteEscape(out, static_cast<unsigned char>(cp));
  } else if (cp < 0x10000) {
    out += "\\u";
    AppendHex(out, cp, 4);
  } else {
    out += "\\U";
    AppendHex(out, cp, 8);
  }
  return true;
}

std::string EscapeControls(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const CodePoint d = DecodeUtf8(text, 0);
    if (d.invalid) {
      AppendByteEscape(out, static_cast<unsigned char>(text[0]));
    } else if (!AppendNonPrintable(out, d.value)) {
      out.append(text.substr(0, d.length));
    }
    text.remove_prefix(d.length);
  }
  return out;
}

}  // namespace orvo::text
