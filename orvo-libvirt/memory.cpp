/*
 * Divides before adding one for a remainder, so nothing overflows: 1048577 KiB gives 2.
 */
#include "orvo-libvirt/memory.h"

namespace orvo::libvirt {

std::int64_t GiBFromKiB(std::uint64_t kib) {
  constexpr std::uint64_t kKiBPerGiB = 1024 * 1024;
  return static_cast<std::int64_t>(kib / kKiBPerGiB + (kib % kKiBPerGiB != 0));
}

}  // namespace orvo::libvirt
