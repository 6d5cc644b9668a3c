#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace orvo::text {

// Where a URI's authority is: its user info from `start`, its host and port
// from `host`, up to `end`. Nothing for a URI without one ("qemu:///system"
// has an empty one; "test:default" has none).
struct URIAuthority {
  std::size_t start;
  std::size_t host;
  std::size_t end;
};
std::optional<URIAuthority> FindAuthority(std::string_view uri);

// The URI with the password of its user info ("user:PASSWORD@host") shown
// as "***", and otherwise as given: a URI is shown in messages and cells, a
// password never is.
std::string HidePassword(std::string_view uri);

}  // namespace orvo::text
