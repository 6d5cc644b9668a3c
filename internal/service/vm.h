#pragma once

#include "internal/entity/machine_list.h"
#include "internal/process/run_children.h"
#include "internal/service/sources.h"

namespace orvo::service {

// The one place the program obtains virtual machines. It holds no state, so
// every handle behaves the same and none needs releasing.
struct VM {
  // The machines, in a stable order. For the sample (IsSample): one group
  // without a URI, every record with an identifier of its own, fresh on
  // every call. Otherwise the machines behind the URIs (ListHosts), one
  // group each, with `hooks` told how the hosts' answers come in.
  entity::MachineList List(const Sources& sources = {}, const process::RunHooks& hooks = {}) const;
};

VM& VMService();

}  // namespace orvo::service
