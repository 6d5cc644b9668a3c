#include <algorithm>

#include "internal/entity/vm.h"

namespace orvo::entity {

bool ByNameThenUUID(const VirtualMachineOutput& a, const VirtualMachineOutput& b) {
  // std::string compares as unsigned bytes.
  if (const int c = a.Name.compare(b.Name); c != 0) return c < 0;
  return a.UUID < b.UUID;
}

void SortByNameThenUUID(std::vector<VirtualMachineOutput>& machines) {
  std::sort(machines.begin(), machines.end(), ByNameThenUUID);
}

std::string ToJSONLines(const std::vector<VirtualMachineOutput>& machines) {
  std::string out;
  out.reserve(machines.size() * 160);
  for (const auto& vm : machines) {
    out += ToJSON(vm);
    out += '\n';
  }
  return out;
}

}  // namespace orvo::entity
