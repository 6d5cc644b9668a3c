#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "internal/service/deadline.h"

namespace orvo::service {

// Where the machines of one listing come from.
struct Sources {
  // libvirt connection URIs, in the order named; none: the built-in sample.
  std::vector<std::string> uris;
  // orvo's own path, beside which the helper is looked for.
  std::string executable;
  // How long each host has to answer (ORVO_TIMEOUT).
  std::chrono::milliseconds deadline = kDefaultDeadline;
  // When not empty, the line ("Error: ...") that refuses the run: nothing
  // may be asked of any host.
  std::string refusal;
};

// The sources this run was started with: the URIs of ORVO_CONNECT and, only
// when there are any, the running executable's path and the deadline of
// ORVO_TIMEOUT. The only reader of the environment for a listing, so that
// everything below it takes its inputs.
Sources SourcesFromEnvironment();

}  // namespace orvo::service
