#include <charconv>
#include <string_view>

#include "internal/entity/vm.h"

namespace orvo::entity {
namespace {

// Length of the well-formed UTF-8 sequence at the start of `s`, or 0 when the
// bytes there are not one (stray continuation, overlong form, surrogate, or a
// code point beyond U+10FFFF).
size_t validSequence(std::string_view s) {
  auto byte = [&](size_t i) { return static_cast<unsigned char>(s[i]); };
  auto inRange = [&](size_t i, unsigned lo, unsigned hi) {
    return i < s.size() && byte(i) >= lo && byte(i) <= hi;
  };
  unsigned lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return inRange(1, 0x80, 0xBF) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    unsigned lo = lead == 0xE0 ? 0xA0 : 0x80;
    unsigned hi = lead == 0xED ? 0x9F : 0xBF;
    return inRange(1, lo, hi) && inRange(2, 0x80, 0xBF) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    unsigned lo = lead == 0xF0 ? 0x90 : 0x80;
    unsigned hi = lead == 0xF4 ? 0x8F : 0xBF;
    return inRange(1, lo, hi) && inRange(2, 0x80, 0xBF) && inRange(3, 0x80, 0xBF) ? 4 : 0;
  }
  return 0;
}

std::uint32_t codePoint(std::string_view s, size_t n) {
  auto at = [&](size_t i) { return static_cast<std::uint32_t>(static_cast<unsigned char>(s[i])); };
  switch (n) {
    case 2: return (at(0) & 0x1F) << 6 | (at(1) & 0x3F);
    case 3: return (at(0) & 0x0F) << 12 | (at(1) & 0x3F) << 6 | (at(2) & 0x3F);
    default: return (at(0) & 0x07) << 18 | (at(1) & 0x3F) << 12 | (at(2) & 0x3F) << 6 | (at(3) & 0x3F);
  }
}

// Legal raw in JSON, but harmful where the text is shown or embedded: C1
// controls (U+009B is CSI to many terminals), bidirectional formatting
// characters (they reorder what a terminal shows), and the line and paragraph
// separators (line terminators in script sources that embed the text).
bool escapedAlways(std::uint32_t cp) {
  return (cp >= 0x80 && cp <= 0x9F) || cp == 0x061C || cp == 0x200E || cp == 0x200F ||
         (cp >= 0x2028 && cp <= 0x202E) || (cp >= 0x2066 && cp <= 0x2069);
}

void appendString(std::string& out, std::string_view s) {
  static constexpr char hex[] = "0123456789abcdef";
  out += '"';
  while (!s.empty()) {
    // Printable ASCII other than the quote and backslash is written as it
    // stands, a run at a time; names are mostly that.
    size_t plain = 0;
    while (plain < s.size() && s[plain] >= 0x20 && s[plain] < 0x7F && s[plain] != '"' && s[plain] != '\\') ++plain;
    if (plain > 0) {
      out.append(s.substr(0, plain));
      s.remove_prefix(plain);
      continue;
    }
    unsigned char c = static_cast<unsigned char>(s[0]);
    size_t n = validSequence(s);
    if (n == 0) {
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
            out += hex[c >> 4];
            out += hex[c & 0xF];
          } else {
            out += static_cast<char>(c);
          }
      }
    } else if (std::uint32_t cp = codePoint(s, n); escapedAlways(cp)) {
      out += "\\u";
      for (int shift = 12; shift >= 0; shift -= 4) out += hex[(cp >> shift) & 0xF];
    } else {
      out.append(s.substr(0, n));
    }
    s.remove_prefix(n);
  }
  out += '"';
}

void appendNumber(std::string& out, std::int64_t value) {
  char buffer[24];
  auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  out.append(buffer, result.ptr);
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
    appendNumber(out, static_cast<std::int64_t>(vm.Status));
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
    appendNumber(out, vm.CPU);
  }
  if (!vm.DatastoreName.empty()) {
    key("datastore_name");
    appendString(out, vm.DatastoreName);
  }
  if (vm.Memory != 0) {
    key("memory");
    appendNumber(out, vm.Memory);
  }
  out += '}';
  return out;
}

}  // namespace orvo::entity
