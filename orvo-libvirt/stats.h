#pragma once

#include <libvirt/libvirt.h>

#include <array>
#include <map>
#include <optional>
#include <string>

namespace orvo::libvirt {

using RawUUID = std::array<unsigned char, VIR_UUID_BUFLEN>;

std::optional<RawUUID> UUIDOf(virDomainPtr domain);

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

// The statistics of every domain in one request, by UUID. Empty when the
// driver has none, or the request failed (a reply too large for the
// transport, say): the listing then asks per domain, and a failure that is
// real shows up there.
std::map<RawUUID, Stats> BulkStats(virConnectPtr conn);

}  // namespace orvo::libvirt
