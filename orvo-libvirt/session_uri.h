#pragma once

#include <string_view>

namespace orvo::libvirt {

// Whether the far end keeps a session for the connection that only closing
// it ends: libvirt's ESX driver (esx://, gsx://, vpx://) logs in to the
// server and logs out when the connection is closed. A vCenter or ESXi host
// holds a session left open until it has been idle for half an hour and
// refuses new ones past its limit, so such a connection is closed before the
// helper ends, whatever the round trip costs.
bool ClosingEndsASession(std::string_view uri);

}  // namespace orvo::libvirt
