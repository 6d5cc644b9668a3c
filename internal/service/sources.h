#pragma once

#include <string>
#include <vector>

namespace orvo::service {

// Where the machines of one listing come from.
struct Sources {
  // libvirt connection URIs, in the order named; none: the built-in sample.
  std::vector<std::string> uris;
  // orvo's own path, beside which the helper is looked for.
  std::string executable;
};

// The sources this run was started with: the URIs of ORVO_CONNECT and, when
// there are any, the running executable's path. The only reader of the
// environment for a listing, so that everything below it takes its inputs.
Sources SourcesFromEnvironment();

}  // namespace orvo::service
