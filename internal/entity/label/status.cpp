#include "internal/entity/label/status.h"

#include "internal/ui/render.h"

namespace orvo::entity {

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
