#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/entity/vm.h"

namespace orvo::libvirt {

// Byte order of the name, then of the UUID, so that the order is the same
// from run to run whatever order the daemon answers in.
void SortMachines(std::vector<entity::VirtualMachineOutput>& machines);

// One JSON object a line.
std::string JSONLines(const std::vector<entity::VirtualMachineOutput>& machines);

// "Error: <URI>: <reason>" with both made safe for a terminal, the URI
// and any very long word of the reason (a path, a host name from the URI)
// shortened, so that the line stays well within what orvo keeps of it.
std::string ErrorLine(std::string_view uri, std::string_view reason);

// Writes all of `text` to `fd` in large pieces; false (errno set) when the
// descriptor takes no more.
bool WriteAll(int fd, std::string_view text);

}  // namespace orvo::libvirt
