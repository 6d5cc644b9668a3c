#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::service {

// The variable that points the program at real machines: one or more libvirt
// connection URIs separated by white space.
inline constexpr const char* kConnectVariable = "ORVO_CONNECT";

// The URIs in a value of ORVO_CONNECT, in order. ASCII white space of every
// kind separates them (a URI has none of its own: it would be percent-encoded);
// an unset, empty or blank value gives none, which means the sample data.
std::vector<std::string> ConnectURIs(std::string_view value);

// The host of a connection URI as the Host column shows it: the authority
// without user info, keeping ":PORT" (two daemons on one host differ only by
// it) and IPv6 brackets; "" for a local URI ("qemu:///system", a socket path
// in the query) or one without an authority.
std::string URIHost(std::string_view uri);

// This machine's name, for the local URIs; "localhost" when it is unknown.
std::string LocalHostName();

}  // namespace orvo::service
