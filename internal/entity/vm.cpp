#include "internal/entity/vm.h"

#include "internal/style/palette.h"

namespace orvo::entity {

bool ByNameThenUUID(const VirtualMachineOutput& a, const VirtualMachineOutput& b) {
  // std::string compares as unsigned bytes.
  if (const int c = a.Name.compare(b.Name); c != 0) return c < 0;
  return a.UUID < b.UUID;
}

std::string String(VMStatus status) {
  switch (status) {
    case VMStatus::Creating: return style::SetColor(style::Yellow, "Creating");
    case VMStatus::Running: return style::SetColor(style::Green, "Running");
    case VMStatus::Stopped: return style::SetColor(style::Red, "Stopped");
    case VMStatus::Failed: return style::SetColor(style::Red, "Failed");
    case VMStatus::Paused: return style::SetColor(style::Yellow, "Paused");
  }
  // Unnamed values stay plain so that an unexpected state never carries a
  // colour that suggests a meaning.
  return "Unknown";
}

}  // namespace orvo::entity
