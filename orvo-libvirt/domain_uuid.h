#pragma once

#include <libvirt/libvirt.h>

#include <array>
#include <optional>

namespace orvo::libvirt {

// A domain's UUID as its 16 bytes: a key that costs no request and no text.
using RawUUID = std::array<unsigned char, VIR_UUID_BUFLEN>;

std::optional<RawUUID> UUIDOf(virDomainPtr domain);

}  // namespace orvo::libvirt
