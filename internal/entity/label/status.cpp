#include "internal/entity/label/status.h"

#include "internal/style/palette.h"

namespace orvo::entity {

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
