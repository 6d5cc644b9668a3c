#pragma once

#include <vector>

#include "internal/entity/vm.h"

namespace orvo::views {

// The screen of `list`: a summary bar (heading, total, machines running), an
// empty line, and a table with one row per machine, written to standard
// output. Write errors are left to the sink.
void List(const std::vector<entity::VirtualMachineOutput>& vms);

}  // namespace orvo::views
