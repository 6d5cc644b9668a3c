#include "internal/service/vm.h"

#include "internal/service/uuid.h"

namespace orvo::service {

std::vector<entity::VirtualMachineOutput> VM::List() const {
  using entity::VMStatus;
  // Built-in sample data until a real backend exists. Each machine draws its
  // own UUID: two machines sharing one identifier could not be told apart by
  // anything that keys on it.
  return {
      {NewUUIDv4(), VMStatus::Creating, "Velmora VM", false, 8, "datastore", 8},
      {NewUUIDv4(), VMStatus::Running, "Velmora VM2", true, 18, "datastore2", 8},
  };
}

VM& VMService() {
  static VM service;
  return service;
}

}  // namespace orvo::service
