#pragma once

#include <string>
#include <vector>

#include "internal/entity/vm.h"

namespace orvo::libvirt {

// Everything one connection gave: the machines (in the daemon's order) and the
// reason of every failure met on the way, each once, in libvirt's words.
struct Listing {
  std::vector<entity::VirtualMachineOutput> machines;
  std::vector<std::string> errors;
};

// Opens `uri` read-only and lists its domains. The requests made do not grow
// with the number of domains where the driver reports statistics in bulk:
// two listings of the domains (all, then those that start automatically), one
// bulk statistics call and the storage pools; a driver that leaves a field out
// of the statistics is asked per domain for that field alone.
Listing ListHost(const std::string& uri);

}  // namespace orvo::libvirt
