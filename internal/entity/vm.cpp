#include "internal/entity/vm.h"

#include "internal/ui/render.h"

namespace orvo::entity {

bool ByNameThenUUID(const VirtualMachineOutput& a, const VirtualMachineOutput& b) {
  // std::string compares as unsigned bytes.
  if (const int c = a.Name.compare(b.Name); c != 0) return c < 0;
  return a.UUID < b.UUID;
}

std::string String(VMStatus status) {
  switch (status) {
    case VMStatus::Creating: return ui::SetColor(ui::Yellow, "Creating");
    case VMStatus::Running: return ui::SetColor(ui::Green, "Running");
    case VMStatus::Stopped: return ui::SetColor(ui::Red, "Stopped");
    case VMStatus::Failed: return ui::SetColor(ui::Red, "Failed");
    case VMStatus::Paused: return ui::SetColor(ui::Yellow, "Paused");
  }
  // Unnamed values stay plain so that an unexpected state never carries a
  // colour that suggests a meaning.
  return "Unknown";
}

}  // namespace orvo::entity
