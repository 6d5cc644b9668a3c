#pragma once

#include "internal/entity/machine_list.h"
#include "internal/process/run_children.h"
#include "internal/service/sources.h"

namespace orvo::service {

// The one place the program obtains virtual machines. It holds no state, so
// every handle behaves the same and none needs releasing.
struct VM {
  // The machines, in a stable order. Without URIs in `sources`: the
  // built-in sample, one group, every record with an identifier of its own,
  // fresh on every call. With them: the machines behind the URIs, one group
  // each, with `hooks` told how the hosts' answers come in; none at all
  // when `sources` carry a refusal, which is then the one error.
  entity::MachineList List(const Sources& sources = {}, const process::RunHooks& hooks = {}) const;
};

VM& VMService();

}  // namespace orvo::service
