#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/entity/vm.h"

namespace orvo::libvirt {

// In entity::ByNameThenUUID's order.
void SortMachines(std::vector<entity::VirtualMachineOutput>& machines);

// One JSON object a line.
std::string JSONLines(const std::vector<entity::VirtualMachineOutput>& machines);

// "Error: <URI>: <reason>" with both made safe for a terminal, the URI
// and any very long word of the reason (a path, a host name from the URI)
// shortened, so that the line stays well within what orvo keeps of it.
std::string ErrorLine(std::string_view uri, std::string_view reason);

}  // namespace orvo::libvirt
