#include "internal/views/display_text.h"

#include "internal/text/ascii.h"
#include "internal/text/bidi.h"
#include "internal/text/utf8.h"

namespace orvo::views {
namespace {

using text::CodePoint;
using text::DecodeUtf8;

constexpr std::string_view kReplacement = "\xef\xbf\xbd";  // U+FFFD

}  // namespace

std::string DisplayText(std::string_view text) {
  // Printable ASCII, what names mostly are, has nothing to defuse.
  if (text::IsPrintableAscii(text)) return std::string(text);

  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const CodePoint cp = DecodeUtf8(text, 0);
    // C0, DEL, C1, and the bidirectional controls, which would reorder the
    // cells beside a name (a name could make its neighbours read backwards).
    const bool control = cp.value < 0x20 || (cp.value >= 0x7F && cp.value < 0xA0) || text::IsBidiControl(cp.value);
    if (cp.invalid || control) {
      out.append(kReplacement);
    } else {
      out.append(text.substr(0, cp.length));
    }
    text.remove_prefix(cp.length);
  }
  return out;
}

}  // namespace orvo::views
