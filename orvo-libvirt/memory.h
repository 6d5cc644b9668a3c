#pragma once

#include <cstdint>

namespace orvo::libvirt {

// Memory in KiB as whole GiB, rounded up so that a small machine never shows 0.
std::int64_t GiBFromKiB(std::uint64_t kib);

}  // namespace orvo::libvirt
