#pragma once

#include <string>

namespace orvo::vsphere {

// The addresses of `host` as the system resolves it now, in this thread,
// as an entry of curl's CURLOPT_RESOLVE: "HOST:PORT:ADDR[,ADDR...]", IPv6
// addresses in brackets. "" when the name resolves to nothing.
std::string ResolvedHere(const std::string& host, int port);

}  // namespace orvo::vsphere
