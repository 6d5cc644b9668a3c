#pragma once

#include <libvirt/libvirt.h>

#include "orvo-libvirt/domain_uuid.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace orvo::libvirt {

struct DomainFree {
  void operator()(virDomainPtr domain) const { virDomainFree(domain); }
};
// A domain handle of our own, freed with it.
using DomainHandle = std::unique_ptr<std::remove_pointer_t<virDomainPtr>, DomainFree>;

// What the bulk statistics said about one domain; a field the driver left
// out stays empty.
struct Stats {
  std::optional<int> state;
  std::optional<unsigned> vcpus;
  std::optional<unsigned long long> maxMemoryKiB;
  std::optional<unsigned> blockCount;
  std::string firstPath;  // of the first disk that has one
};

Stats ReadStats(const virDomainStatsRecord& record);

// One bulk statistics request: every domain it named, with what it said, in
// the daemon's order; or that it failed.
struct StatsReply {
  std::vector<std::pair<DomainHandle, Stats>> domains;
  bool failed = false;
};

// The state of every domain, in one request. The daemon answers it from its
// own records, without asking any hypervisor process, so a hung machine
// cannot hold it up; every domain is in it, so it serves as the listing too.
StatsReply StateOfEveryDomain(virConnectPtr conn);

// vCPUs, memory and disks of the domains that are not running, in one
// request. For them the daemon reads the definition it holds; for running
// domains the same groups would query each hypervisor process in turn, and
// one that hangs would hold up the whole listing.
StatsReply FiguresOfInactiveDomains(virConnectPtr conn);

}  // namespace orvo::libvirt
