#include <string_view>

#include "internal/entity/vm.h"
#include "internal/text/bidi.h"
#include "internal/text/decimal.h"
#include "internal/text/hex.h"
#include "internal/text/utf8.h"

namespace orvo::entity {
namespace {

// Legal raw in JSON, but harmful where the text is shown or embedded: C1
// controls (U+009B is CSI to many terminals), bidirectional formatting
// characters (they reorder what a terminal shows), and the line and paragraph
// separators (line terminators in script sources that embed the text).
bool escapedAlways(char32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || text::IsBidiControl(cp) || cp == 0x2028 || cp == 0x2029;
}

void appendString(std::string& out, std::string_view s) {
  out += '"';
  while (!s.empty()) {
    // Printable ASCII other than the quote and backslash is written as it
    // stands, a run at a time; names are mostly that.
    size_t plain = 0;
    while (plain < s.size() && s[plain] >= 0x20 && s[plain] < 0x7F && s[plain] != '"' && s[plain] != '\\') {
      ++plain;
    }
    if (plain > 0) {
      out.append(s.substr(0, plain));
      s.remove_prefix(plain);
      continue;
    }
    unsigned char c = static_cast<unsigned char>(s[0]);
    const text::CodePoint cp = text::DecodeUtf8(s, 0);
    const size_t n = cp.length;
    if (cp.invalid) {
      // JSON text must be valid UTF-8; a broken byte becomes U+FFFD instead
      // of making the whole document unreadable.
      out += "\\ufffd";
      s.remove_prefix(1);
      continue;
    }
    if (n == 1) {
      switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
          if (c < 0x20 || c == 0x7F) {
            out += "\\u00";
            text::AppendHex(out, c, 2);
          } else {
            out += static_cast<char>(c);
          }
      }
    } else if (escapedAlways(cp.value)) {
      out += "\\u";
      text::AppendHex(out, cp.value, 4);
    } else {
      out.append(s.substr(0, n));
    }
    s.remove_prefix(n);
  }
  out += '"';
}

}  // namespace

std::string ToJSON(const VirtualMachineOutput& vm) {
  std::string out = "{";
  auto key = [&](std::string_view name) {
    if (out.size() > 1) out += ',';
    out += '"';
    out += name;
    out += "\":";
  };
  if (!vm.UUID.empty()) {
    key("vm_uuid");
    appendString(out, vm.UUID);
  }
  if (vm.Status != VMStatus{0}) {
    key("status");
    text::AppendDecimal(out, static_cast<std::int64_t>(vm.Status));
  }
  if (!vm.Name.empty()) {
    key("name");
    appendString(out, vm.Name);
  }
  if (vm.Autostart) {
    key("autostart");
    out += "true";
  }
  if (vm.CPU != 0) {
    key("cpu");
    text::AppendDecimal(out, vm.CPU);
  }
  if (!vm.DatastoreName.empty()) {
    key("datastore_name");
    appendString(out, vm.DatastoreName);
  }
  if (vm.Memory != 0) {
    key("memory");
    text::AppendDecimal(out, vm.Memory);
  }
  out += '}';
  return out;
}

}  // namespace orvo::entity
