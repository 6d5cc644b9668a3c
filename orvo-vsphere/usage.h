#pragma once

#include <string>

namespace orvo::vsphere {

inline constexpr const char* kUsageLine = "Usage: orvo-vsphere [--] URI\n";

// The text of -h/--help.
std::string HelpText();

}  // namespace orvo::vsphere
