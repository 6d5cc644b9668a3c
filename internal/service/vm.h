#pragma once

#include "internal/process/run_children.h"
#include "internal/service/machines.h"

namespace orvo::service {

// The one place the program obtains virtual machines. It holds no state, so
// every handle behaves the same and none needs releasing.
struct VM {
  // The machines, in a stable order. Without ORVO_CONNECT (or with a blank
  // one): the built-in sample, every record with an identifier of its own,
  // fresh on every call. With it: the machines behind its URIs, with
  // `hooks` told how the hosts' answers come in.
  Machines List(const process::RunHooks& hooks = {}) const;
};

VM& VMService();

}  // namespace orvo::service
