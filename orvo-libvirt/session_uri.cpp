#include "orvo-libvirt/session_uri.h"

#include <algorithm>
#include <cctype>
#include <string>

namespace orvo::libvirt {

bool ClosingEndsASession(std::string_view uri) {
  const size_t end = uri.find("://");
  if (end == std::string_view::npos) return false;
  // The driver is the scheme up to any "+transport"; libvirt takes it in
  // any case.
  std::string driver(uri.substr(0, std::min(end, uri.find('+'))));
  for (char& c : driver) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return driver == "esx" || driver == "gsx" || driver == "vpx";
}

}  // namespace orvo::libvirt
