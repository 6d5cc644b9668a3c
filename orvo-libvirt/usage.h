#pragma once

#include <string>

namespace orvo::libvirt {

inline constexpr const char* kUsageLine = "Usage: orvo-libvirt [--] URI\n";

// The text of -h/--help.
std::string HelpText();

}  // namespace orvo::libvirt
