#pragma once

#include <string>
#include <vector>

#include "internal/entity/machine_list.h"
#include "internal/entity/vm.h"

namespace orvo::views {

// The screen of `list` for whatever the sources answered, written out: a
// summary bar (heading, total, machines running), an empty line, and a table
// with one row per machine on standard output, with a "Host" column after
// "Datastore" when the list has more than one group, and no table at all when
// no host answered; then the notes and the error lines, if any, on standard
// error. The sample machines are fitted by the table's median rule, cells
// wrapping; real ones by its keep-rows-whole rule, so that each stays on one
// line with its figures whole. Write errors are left to the sink.
void ListMachines(const entity::MachineList& list);

// What ListMachines writes on standard output when it shows a table, for a
// terminal `terminalColumns` wide on standard input (0: none).
std::string MachinesScreen(const entity::MachineList& list, int terminalColumns);

}  // namespace orvo::views
