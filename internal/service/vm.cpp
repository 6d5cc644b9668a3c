#include "internal/service/vm.h"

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

entity::MachineList VM::List(const Sources& sources, const process::RunHooks& hooks) const {
  if (IsSample(sources)) {
    entity::MachineList list;
    list.groups.push_back({"", sample()});
    return list;
  }
  process::ChildLimits limits;
  limits.deadline = sources.deadline;
  return ListHosts(sources.uris, sources.executable, limits, hooks);
}

VM& VMService() {
  static VM service;
  return service;
}

}  // namespace orvo::service
