#pragma once

#include <string>
#include <string_view>

namespace orvo::vsphere {

// What a vsphere:// URI names:
// vsphere://[USER@]HOST[:PORT][/INVENTORY-PATH][?no_verify=1][&cacert=PATH]
struct Target {
  std::string user;  // "" when the URI names none (netrc then gives it)
  std::string host;  // as written, IPv6 brackets kept
  int port = 443;
  // The inventory path in the server's own form ("DC0/host/DC0_C0"): each
  // name percent-decoded, then '%', '/' and '\' in it written as the server
  // writes them (%25, %2f, %5c). "" means the whole inventory.
  std::string inventoryPath;
  bool verify = true;
  std::string cacert;  // "" for the system's CAs

  // https://HOST:PORT/sdk
  std::string Endpoint() const;
};

// The URI read, or `problem` (one line, safe to show) when it is not one.
struct ParsedTarget {
  Target target;
  std::string problem;
};

ParsedTarget ParseTarget(std::string_view uri);

}  // namespace orvo::vsphere
