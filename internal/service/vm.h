#pragma once

#include <vector>

#include "internal/entity/vm.h"

namespace orvo::service {

// The one place the program obtains virtual machines. It holds no state, so
// every handle behaves the same and none needs releasing.
struct VM {
  // The machines, in a stable order. Every record carries an identifier of
  // its own, fresh on every call.
  std::vector<entity::VirtualMachineOutput> List() const;
};

VM& VMService();

}  // namespace orvo::service
