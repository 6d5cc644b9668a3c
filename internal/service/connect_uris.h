#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::service {

// The URIs in a value of ORVO_CONNECT, in order. ASCII white space of every
// kind separates them (a URI has none of its own: it would be percent-encoded);
// an unset, empty or blank value gives none, which means the sample data.
std::vector<std::string> ConnectURIs(std::string_view value);

}  // namespace orvo::service
