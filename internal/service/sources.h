#pragma once

#include <chrono>
#include <string>
#include <variant>
#include <vector>

#include "internal/entity/settings.h"

namespace orvo::service {

// Where the machines of one listing come from.
struct Sources {
  // Connection URIs, in the order named; none: the built-in sample.
  std::vector<std::string> uris;
  // orvo's own path, beside which the helpers are looked for.
  std::string executable;
  // How long each host has to answer (ORVO_TIMEOUT).
  std::chrono::milliseconds deadline = entity::kDefaultDeadline;
};

// Whether the listing asked for is the built-in sample rather than machines
// of real hosts.
inline bool IsSample(const Sources& sources) { return sources.uris.empty(); }

// The sources this run was started with: the URIs of ORVO_CONNECT and, only
// when there are any, the running executable's path and the deadline of
// ORVO_TIMEOUT; or, when that deadline cannot be taken, why, and then
// nothing may be asked of any host. The only reader of the environment for a
// listing, so that everything below it takes its inputs.
std::variant<Sources, entity::DeadlineRefusal> SourcesFromEnvironment();

}  // namespace orvo::service
