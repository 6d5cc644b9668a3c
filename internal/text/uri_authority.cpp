#include "internal/text/uri_authority.h"

#include <algorithm>

namespace orvo::text {

std::optional<URIAuthority> FindAuthority(std::string_view uri) {
  const std::size_t marker = uri.find("://");
  // A scheme holds no path, query or fragment characters; "://" after one of
  // them is inside the path of a URI without an authority.
  if (marker == std::string_view::npos || marker == 0 ||
      uri.substr(0, marker).find_first_of("/?#") != std::string_view::npos)
    return std::nullopt;
  const std::size_t start = marker + 3;
  const std::size_t end = std::min(uri.find_first_of("/?#", start), uri.size());
  // User info may itself hold "@" only percent-encoded, but the last one is
  // the separator either way.
  const std::size_t at = uri.substr(start, end - start).rfind('@');
  return URIAuthority{start, at == std::string_view::npos ? start : start + at + 1, end};
}

std::string HidePassword(std::string_view uri) {
  const std::optional<URIAuthority> at = FindAuthority(uri);
  if (!at || at->host == at->start) return std::string(uri);
  const std::string_view userInfo = uri.substr(at->start, at->host - 1 - at->start);
  const std::size_t colon = userInfo.find(':');
  if (colon == std::string_view::npos || colon + 1 == userInfo.size()) return std::string(uri);
  std::string shown(uri.substr(0, at->start + colon + 1));
  shown += "***";
  shown += uri.substr(at->host - 1);
  return shown;
}

}  // namespace orvo::text
