#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "orvo-libvirt/datastore.h"

namespace orvo::libvirt {

// The source of the first disk in a domain's XML description that has one
// (empty when none has, or the text is not a domain).
DiskSource FirstDiskSource(std::string_view domainXML);

// What a domain's description says of the figures a listing shows; what it
// leaves out (or gives in a form not understood) stays empty.
struct DomainFacts {
  std::optional<unsigned> vcpus;                // <vcpu current=...>, else <vcpu>
  std::optional<unsigned long long> memoryKiB;  // <memory>, the configured maximum
  DiskSource disk;                              // as FirstDiskSource
};

DomainFacts ReadDomainXML(std::string_view domainXML);

// The <target><path> of a storage pool's XML description ("" when missing).
std::string PoolTargetPath(std::string_view poolXML);

}  // namespace orvo::libvirt
