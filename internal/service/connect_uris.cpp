#include "internal/service/connect_uris.h"

#include "internal/text/ascii.h"

namespace orvo::service {

std::vector<std::string> ConnectURIs(std::string_view value) {
  std::vector<std::string> uris;
  std::size_t at = 0;
  while (at < value.size()) {
    while (at < value.size() && text::IsAsciiSpace(value[at])) ++at;
    const std::size_t start = at;
    while (at < value.size() && !text::IsAsciiSpace(value[at])) ++at;
    if (at > start) uris.emplace_back(value.substr(start, at - start));
  }
  return uris;
}

}  // namespace orvo::service
