/*
 * Reads a domain's raw UUID, giving nothing when libvirt's call fails.
 */
#include "orvo-libvirt/domain_uuid.h"

namespace orvo::libvirt {

std::optional<RawUUID> UUIDOf(virDomainPtr domain) {
  RawUUID uuid{};
  if (virDomainGetUUID(domain, uuid.data()) != 0) return std::nullopt;
  return uuid;
}

}  // namespace orvo::libvirt
