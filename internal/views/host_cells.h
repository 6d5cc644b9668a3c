#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/entity/machine_list.h"

namespace orvo::views {

// The host of a connection URI as the Host column shows it: the authority
// without user info, keeping ":PORT" (two daemons on one host differ only by
// it) and IPv6 brackets; "" for a local URI ("qemu:///system", a socket path
// in the query) or one without an authority.
std::string URIHost(std::string_view uri);

// The Host cell of each URI of one run, in order, so that every URI is told
// apart from the others: its host and port where it has a host (user info
// left out), the URI itself where it has none ("qemu:///system"). Where two
// different URIs would still show the same cell (one host, another path or
// transport), those show the URI without user info, and where even that is
// the same (they differ only by the user), the URI as given. A URI named
// twice is one source and shows one cell. Raw: a cell defuses it.
std::vector<std::string> HostCells(const std::vector<std::string>& uris);

// The Host cell of each group of `list`, in order: HostCells of every URI
// the list names, whether asked or not, so that a cell does not change with
// which helpers are installed (and of any group's URI that it does not name).
std::vector<std::string> GroupHostCells(const entity::MachineList& list);

}  // namespace orvo::views
