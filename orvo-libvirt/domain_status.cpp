/*
 * Translates libvirt's domain state numbers into the status shown for a machine.
 */
#include "orvo-libvirt/domain_status.h"

#include <libvirt/libvirt.h>

namespace orvo::libvirt {

entity::VMStatus StatusFromState(int state) {
  switch (state) {
    case VIR_DOMAIN_RUNNING:
    case VIR_DOMAIN_BLOCKED:
    case VIR_DOMAIN_SHUTDOWN: return entity::VMStatus::Running;
    case VIR_DOMAIN_PAUSED:
    case VIR_DOMAIN_PMSUSPENDED: return entity::VMStatus::Paused;
    case VIR_DOMAIN_SHUTOFF: return entity::VMStatus::Stopped;
    case VIR_DOMAIN_CRASHED: return entity::VMStatus::Failed;
    // VIR_DOMAIN_NOSTATE ends here too; ListHost passes it when no request gave a state.
    default: return entity::VMStatus{0};
  }
}

}  // namespace orvo::libvirt
