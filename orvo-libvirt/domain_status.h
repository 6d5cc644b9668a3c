#pragma once

#include "internal/entity/vm.h"

namespace orvo::libvirt {

// A domain's state (the number of virDomainState) as the record's status:
// running, blocked and shutting down count as running; paused and
// pmsuspended as paused; no state and unknown numbers as 0.
entity::VMStatus StatusFromState(int state);

}  // namespace orvo::libvirt
