/*
 * Rewrites text one decoded code point at a time, so that control characters show as hex digits
 * and the rest is copied unchanged.
 */
#include "orvo-libvirt/escape.h"

#include "internal/text/bidi.h"
#include "internal/text/shorten.h"
#include "internal/text/utf8.h"

namespace orvo::libvirt {
namespace {

constexpr char kHex[] = "0123456789abcdef";

}  // namespace

std::string EscapeForTerminal(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t pos = 0; pos < text.size();) {
    const text::CodePoint cp = text::DecodeUtf8(text, pos);
    const char32_t c = cp.value;
    if (cp.invalid || c < 0x20 || c == 0x7F) {
      // A C0 control or DEL is one byte in UTF-8, so this byte is the whole character: ESC gives
      // \x1b.
      const unsigned byte = static_cast<unsigned char>(text[pos]);
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else if ((c >= 0x80 && c <= 0x9F) || text::IsBidiControl(c)) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += kHex[(c >> shift) & 0xF];
    } else {
      out.append(text.substr(pos, cp.length));
    }
    pos += cp.length;
  }
  return out;
}

// Escaping can lengthen the text, so it comes before the shortening.
std::string EscapeURIForMessage(std::string_view uri) { return text::ShortenForMessage(EscapeForTerminal(uri)); }

}  // namespace orvo::libvirt
