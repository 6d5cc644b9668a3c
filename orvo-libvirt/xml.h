#pragma once

#include <string>
#include <string_view>

#include "orvo-libvirt/mapping.h"

namespace orvo::libvirt {

// The source of the first disk in a domain's XML description that has one
// (empty when none has, or the text is not a domain).
DiskSource FirstDiskSource(std::string_view domainXML);

// The <target><path> of a storage pool's XML description ("" when missing).
std::string PoolTargetPath(std::string_view poolXML);

}  // namespace orvo::libvirt
