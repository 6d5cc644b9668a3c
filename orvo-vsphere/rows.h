#pragma once

#include <optional>
#include <string>
#include <vector>

#include "internal/entity/vm.h"
#include "orvo-vsphere/reply.h"

namespace orvo::vsphere {

// The properties asked of every machine, in the order they are asked:
// exactly what a row shows, and what tells a template from a machine.
const std::vector<std::string>& RowProperties();

// A machine's row from its properties: status from runtime.powerState
// (poweredOn Running, poweredOff Stopped, suspended Paused), Failed where
// runtime.connectionState is inaccessible or invalid, no status where it is
// disconnected or orphaned; vCPUs from summary.config.numCpu; memory from
// summary.config.memorySizeMB in GiB, rounded up; the datastore named at
// the start of summary.config.vmPathName; config.instanceUuid as the UUID,
// config.uuid where that is empty. Nothing for a template (config.template).
std::optional<entity::VirtualMachineOutput> RowFromObject(const ObjectContent& object);

}  // namespace orvo::vsphere
