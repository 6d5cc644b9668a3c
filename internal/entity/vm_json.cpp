#include <string_view>

#include "internal/entity/vm.h"
#include "internal/text/decimal.h"
#include "internal/text/utf8.h"

namespace orvo::entity {
namespace {

void appendString(std::string& out, std::string_view s) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += '"';
  while (!s.empty()) {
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
          if (c < 0x20) {
            out += "\\u00";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
          } else {
            out += static_cast<char>(c);
          }
      }
    } else if (cp.value == 0x2028 || cp.value == 0x2029) {
      // Legal in JSON but line terminators in script sources that embed it.
      out += cp.value == 0x2028 ? "\\u2028" : "\\u2029";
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
