#pragma once

#include <string>
#include <vector>

namespace orvo::service {

// The program that talks to libvirt, so that libvirt never loads into orvo.
inline constexpr const char* kHelperName = "orvo-libvirt";

// Where orvo looks for its helper, in order, given the path of its own
// executable: beside it in a build tree (DIR/libexec/orvo/orvo-libvirt),
// then in an installed tree (DIR/../libexec/orvo/orvo-libvirt).
std::vector<std::string> HelperCandidates(const std::string& executable);

// The first candidate that is an executable file; "" when there is none.
std::string FindHelper(const std::string& executable);

}  // namespace orvo::service
