#include "internal/service/vm.h"

#include <cstdlib>

#include "internal/service/connect_uris.h"
#include "internal/service/executable_path.h"
#include "internal/service/list_hosts.h"
#include "internal/service/uuid.h"

namespace orvo::service {
namespace {

std::vector<entity::VirtualMachineOutput> sample() {
  using entity::VMStatus;
  // Each machine draws its own UUID: two machines sharing one identifier
  // could not be told apart by anything that keys on it.
  return {
      {NewUUIDv4(), VMStatus::Creating, "Velmora VM", false, 8, "datastore", 8},
      {NewUUIDv4(), VMStatus::Running, "Velmora VM2", true, 18, "datastore2", 8},
  };
}

}  // namespace

Machines VM::List(const process::RunHooks& hooks) const {
  const char* connect = std::getenv(kConnectVariable);
  std::vector<std::string> uris;
  if (connect != nullptr) uris = ConnectURIs(connect);
  if (uris.empty()) {
    Machines machines;
    machines.vms = sample();
    machines.sample = true;
    return machines;
  }
  return ListHosts(uris, ExecutablePath(), {}, hooks);
}

VM& VMService() {
  static VM service;
  return service;
}

}  // namespace orvo::service
