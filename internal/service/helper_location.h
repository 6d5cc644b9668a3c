#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/entity/settings.h"

namespace orvo::service {

// The helper for a URI: orvo-vsphere for vsphere:// (the scheme in any
// case), orvo-libvirt for every other URI.
std::string_view HelperNameFor(std::string_view uri);

// Where orvo looks for a helper, in order, given the path of its own
// executable: beside it in a build tree (DIR/libexec/orvo/NAME), then in an
// installed tree (DIR/../libexec/orvo/NAME).
std::vector<std::string> HelperCandidates(const std::string& executable,
                                          std::string_view name = entity::kLibvirtHelper);

// The first candidate that is an executable file; "" when there is none.
std::string FindHelper(const std::string& executable, std::string_view name = entity::kLibvirtHelper);

}  // namespace orvo::service
