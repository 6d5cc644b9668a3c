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

// Opens `uri` read-only and lists its domains without asking any hypervisor
// process, so that one that hangs costs nothing: everything comes from what
// the daemon holds. The requests are a fixed number for stopped domains
// (the state of every domain, the figures of the inactive ones, the
// autostarting ones, the pools and their descriptions) and one more for each
// running domain (its description), and those that do not wait on each other
// are in flight together, except over a transport that takes one call at a
// time (OneCallAtATime). A driver without bulk statistics, or that leaves a
// field out of them, is asked per domain for what is missing.
//
// The connection is closed before this returns, unless `leaveOpen` is true:
// closing a remote connection waits a round trip for the far end's answer,
// which a program about to end need not wait for; its end closes the socket.
Listing ListHost(const std::string& uri, bool leaveOpen = false);

}  // namespace orvo::libvirt
