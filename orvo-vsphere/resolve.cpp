#include "orvo-vsphere/resolve.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <set>

namespace orvo::vsphere {

std::string ResolvedHere(const std::string& host, int port) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  // One socket type, as otherwise each address may come back once for each type.
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* found = nullptr;
  if (::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0) return "";
  std::string addresses;
  std::set<std::string> seen;
  for (const addrinfo* a = found; a != nullptr; a = a->ai_next) {
    char text[INET6_ADDRSTRLEN] = {};
    std::string address;
    if (a->ai_family == AF_INET &&
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr, text, sizeof text))
      address = text;
    else if (a->ai_family == AF_INET6 &&
             ::inet_ntop(AF_INET6, &reinterpret_cast<const sockaddr_in6*>(a->ai_addr)->sin6_addr, text, sizeof text))
      address.append("[").append(text).append("]");
    // The set only finds repeats; appending as they come keeps the system's order of preference.
    if (address.empty() || !seen.insert(address).second) continue;
    if (!addresses.empty()) addresses += ',';
    addresses += address;
  }
  ::freeaddrinfo(found);
  // Reached when no result was an IPv4 or IPv6 address that could be written out.
  if (addresses.empty()) return "";
  return host + ":" + std::to_string(port) + ":" + addresses;
}

}  // namespace orvo::vsphere
