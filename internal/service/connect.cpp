#include "internal/service/connect.h"

#include <unistd.h>

namespace orvo::service {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

std::vector<std::string> ConnectURIs(std::string_view value) {
  std::vector<std::string> uris;
  std::size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && isSpace(value[at])) ++at;
    const std::size_t start = at;
    while (at < value.size() && !isSpace(value[at])) ++at;
    if (at > start) uris.emplace_back(value.substr(start, at - start));
  }
  return uris;
}

std::string URIHost(std::string_view uri) {
  const std::size_t marker = uri.find("://");
  // A scheme holds no path, query or fragment characters; "://" after one of
  // them is inside the path of a URI without an authority.
  if (marker == std::string_view::npos || marker == 0 ||
      uri.substr(0, marker).find_first_of("/?#") != std::string_view::npos)
    return "";
  std::string_view authority = uri.substr(marker + 3);
  authority = authority.substr(0, authority.find_first_of("/?#"));
  // User info may itself hold "@" only percent-encoded, but the last one is
  // the separator either way.
  if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos) authority.remove_prefix(at + 1);
  return std::string(authority);
}

std::string LocalHostName() {
  char name[256] = {};
  // The name may be cut without a terminator when it does not fit.
  if (::gethostname(name, sizeof name - 1) != 0 || name[0] == '\0') return "localhost";
  return name;
}

}  // namespace orvo::service
