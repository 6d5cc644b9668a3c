#pragma once

// The simulator's machines as Debian's vSphere client (pyVmomi) reads them,
// the efficient way (a container view, one RetrievePropertiesEx, its pages):
// an independent account of what orvo's vSphere paths should list.
//
//   ORVO_SKIP_OR_FAIL_WITHOUT_INVENTORY_READER();
//   std::vector<InventoryMachine> machines;
//   ASSERT_TRUE(ReadInventory(*sim, &machines, &error)) << error;

#include <string>
#include <vector>

#include "tests/support/vsphere_simulator.h"

namespace orvo::e2e {

struct InventoryMachine {
  std::string name;             // name, as its bytes
  std::string powerState;       // runtime.powerState: poweredOn, poweredOff, suspended
  std::string connectionState;  // runtime.connectionState
  int numCpu = 0;               // summary.config.numCpu
  long memoryMB = 0;            // summary.config.memorySizeMB
  bool isTemplate = false;      // config.template
  std::string vmPathName;       // summary.config.vmPathName: "[LocalDS_0] dir/name.vmx"
  std::string uuid;             // config.uuid
  std::string instanceUuid;     // config.instanceUuid
};

// In byte order of their names. False, and `*error` set, when the reader
// fails (Debian's python3-pyvmomi for /usr/bin/python3 is needed). Logs in as
// the simulator's options say and out again.
bool ReadInventory(const VsphereSimulator& sim, std::vector<InventoryMachine>* machines, std::string* error);

// Why the reader cannot run here ("" when it can).
std::string InventoryReaderUnavailable();

// Skips the test with the reason, or fails it under CI=true.
#define ORVO_SKIP_OR_FAIL_WITHOUT_INVENTORY_READER() ORVO_SKIP_OR_FAIL_IF(::orvo::e2e::InventoryReaderUnavailable())

}  // namespace orvo::e2e
