#include "orvo-vsphere/uri.h"

#include <charconv>
#include <optional>

#include "internal/text/escape_controls.h"

namespace orvo::vsphere {
namespace {

constexpr std::string_view kScheme = "vsphere://";

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Percent-decoded; nothing for a "%" not followed by two hexadecimal digits.
std::optional<std::string> decoded(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '%') {
      out += s[i];
      continue;
    }
    // A "%" too close to the end gives -1 here and is refused like a wrong digit. "%2f" gives 2
    // and 15, so 2 * 16 + 15 = 47, the "/".
    const int hi = i + 1 < s.size() ? hexValue(s[i + 1]) : -1;
    const int lo = i + 2 < s.size() ? hexValue(s[i + 2]) : -1;
    if (hi < 0 || lo < 0) return std::nullopt;
    out += static_cast<char>(hi * 16 + lo);
    // Steps over the two digits; the loop itself steps over the "%".
    i += 2;
  }
  return out;
}

// A name as the server writes it inside an inventory path.
std::string inventoryName(std::string_view name) {
  std::string out;
  for (char c : name) {
    // Escaping "%" too keeps the result unambiguous: a name "a%2fb" becomes "a%252fb", and cannot
    // be taken for the name "a/b", which becomes "a%2fb".
    if (c == '%') {
      out += "%25";
    } else if (c == '/') {
      out += "%2f";
    } else if (c == '\\') {
      out += "%5c";
    } else {
      out += c;
    }
  }
  return out;
}

std::string quoted(std::string_view s) {
  std::string out = "\"";
  out += text::EscapeControls(s);
  out += '"';
  return out;
}

}  // namespace

// An IPv6 host still has its brackets, so the port can be added directly.
std::string Target::Endpoint() const { return "https://" + host + ":" + std::to_string(port) + "/sdk"; }

ParsedTarget ParseTarget(std::string_view uri) {
  ParsedTarget result;
  Target& t = result.target;
  auto fail = [&](std::string problem) {
    result.problem = std::move(problem);
    return result;
  };
  // The scheme in any case, as orvo chooses this helper for it.
  bool scheme = uri.size() >= kScheme.size();
  for (size_t i = 0; scheme && i < kScheme.size(); ++i) {
    const char c = uri[i] >= 'A' && uri[i] <= 'Z' ? static_cast<char>(uri[i] - 'A' + 'a') : uri[i];
    scheme = c == kScheme[i];
  }
  if (!scheme) return fail("not a vsphere:// URI");
  std::string_view rest = uri.substr(kScheme.size());
  if (const size_t hash = rest.find('#'); hash != std::string_view::npos) rest = rest.substr(0, hash);

  std::string_view query;
  if (const size_t q = rest.find('?'); q != std::string_view::npos) {
    query = rest.substr(q + 1);
    rest = rest.substr(0, q);
  }
  std::string_view path;
  std::string_view authority = rest;
  if (const size_t slash = rest.find('/'); slash != std::string_view::npos) {
    authority = rest.substr(0, slash);
    path = rest.substr(slash);
  }

  if (const size_t at = authority.rfind('@'); at != std::string_view::npos) {
    const std::string_view userInfo = authority.substr(0, at);
    authority = authority.substr(at + 1);
    // A password in a URI shows in process lists and shell histories.
    if (userInfo.find(':') != std::string_view::npos)
      return fail("the URI holds a password; put it in the netrc file instead (machine HOST login USER password PASS)");
    auto user = decoded(userInfo);
    // Decoding comes after the search for ":", so a user name that contains a colon can be given
    // with "%3A".
    if (!user || user->empty()) return fail("the user name in the URI is empty or badly percent-encoded");
    t.user = std::move(*user);
  }

  std::string_view portText;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    if (close == std::string_view::npos) return fail("the IPv6 address in the URI has no closing \"]\"");
    // The brackets stay part of the host, which keeps the address's colons apart from the one
    // before the port.
    t.host = std::string(authority.substr(0, close + 1));
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return fail("unexpected text after the host's address");
      portText = after.substr(1);
      if (portText.empty()) return fail("the port in the URI is empty");
    }
  } else {
    // An IPv6 address without brackets fails below: "::1" leaves the host empty, and "fe80::1"
    // leaves ":1" as the port.
    const size_t colon = authority.find(':');
    t.host = std::string(authority.substr(0, colon));
    if (colon != std::string_view::npos) {
      portText = authority.substr(colon + 1);
      if (portText.empty()) return fail("the port in the URI is empty");
    }
  }
  if (t.host.empty() || t.host == "[]") return fail("the URI names no host (vsphere://[USER@]HOST[:PORT][/PATH])");
  for (char c : t.host) {
    const auto u = static_cast<unsigned char>(c);
    // The host is not percent-decoded, so a "%" is refused rather than passed on, and with it an
    // IPv6 zone such as "[fe80::1%25eth0]".
    if (u <= 0x20 || u == 0x7F || c == '%') return fail("the host name " + quoted(t.host) + " is not valid");
  }
  // Without a port in the URI, t.port keeps the value Target gives it.
  if (!portText.empty()) {
    int port = 0;
    const auto [end, ec] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
    // The whole text must be the number: "443x" stops early and is refused, as is one too large
    // for an int.
    if (ec != std::errc{} || end != portText.data() + portText.size() || port < 1 || port > 65535)
      return fail("the port " + quoted(portText) + " is not a number from 1 to 65535");
    t.port = port;
  }

  // Each name of the path decoded on its own, so that "%2f" stays part of a
  // name rather than splitting it.
  std::string inventory;
  while (!path.empty()) {
    // At the top of each round `path` starts with "/": it was cut there, and the rest is cut at
    // the next one. "/DC//vm/a%2fb/" gives the segments "DC", "", "vm", "a%2fb" and "", and the
    // result "DC/vm/a%2fb".
    path.remove_prefix(1);  // the "/"
    const size_t next = path.find('/');
    const std::string_view segment = path.substr(0, next);
    path = next == std::string_view::npos ? std::string_view() : path.substr(next);
    // Doubled and trailing slashes add no empty names.
    if (segment.empty()) continue;
    auto name = decoded(segment);
    if (!name) return fail("the inventory path " + quoted(segment) + " is badly percent-encoded");
    if (!inventory.empty()) inventory += '/';
    // Encoded again after decoding, so that different spellings in the URI, "%2F" and "%2f" for
    // instance, give the same path.
    inventory += inventoryName(*name);
  }
  t.inventoryPath = std::move(inventory);

  while (!query.empty()) {
    const size_t amp = query.find('&');
    const std::string_view item = query.substr(0, amp);
    query = amp == std::string_view::npos ? std::string_view() : query.substr(amp + 1);
    if (item.empty()) continue;
    const size_t eq = item.find('=');
    const std::string_view key = item.substr(0, eq);
    // A parameter without "=" has an empty value, which both known parameters refuse. When one is
    // repeated, the last value stands.
    const std::string_view raw = eq == std::string_view::npos ? std::string_view() : item.substr(eq + 1);
    auto value = decoded(raw);
    if (!value) return fail("the parameter " + quoted(key) + " is badly percent-encoded");
    if (key == "no_verify") {
      if (*value != "0" && *value != "1") return fail("no_verify takes 0 or 1, not " + quoted(*value));
      // The option is the reverse of the field: no_verify=1 sets `verify` to false.
      t.verify = *value == "0";
    } else if (key == "cacert") {
      if (value->empty()) return fail("cacert needs the path of a file of CA certificates");
      t.cacert = std::move(*value);
    } else {
      // Refused rather than ignored, so a misspelled option does not go unnoticed.
      return fail("unknown parameter " + quoted(key) + " (known: no_verify=1, cacert=PATH)");
    }
  }
  return result;
}

}  // namespace orvo::vsphere
