#pragma once

#include <string>
#include <vector>

#include "internal/entity/vm.h"
#include "orvo-vsphere/netrc.h"
#include "orvo-vsphere/uri.h"

namespace orvo::vsphere {

// The machines of a server and what went wrong, each reason one line, safe
// to show, without the URI.
struct Listing {
  std::vector<entity::VirtualMachineOutput> machines;
  std::vector<std::string> errors;
  int requests = 0;  // sent, for the benchmark's count
};

// At most this many objects a reply; the server may send fewer.
inline constexpr int kPageSize = 1000;

// Lists every machine under the target's inventory path: the service
// content, a login, the container found by the path (when there is one), a
// container view of its machines, one property collector request for the
// row properties and its continuation pages, the view destroyed and the
// session logged out; a session that logged in is logged out whatever
// failed after it. Asked to end by a signal (ending.h), it abandons the
// request in flight and sends only the Logout, given up if it takes longer
// than a third of a second; what it found by then is not to be shown.
// `netrcPath` is named in a refused login's advice.
Listing ListInventory(const Target& target, const Credentials& credentials, const std::string& netrcPath);

}  // namespace orvo::vsphere
