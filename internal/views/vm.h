#pragma once

#include <string>
#include <vector>

#include "internal/entity/machine_list.h"
#include "internal/entity/settings.h"
#include "internal/entity/vm.h"

namespace orvo::views {

// How the machine table meets a terminal narrower than it, chosen by what
// the listing asked for: the built-in sample is fitted by the table builder
// alone; real machines so that each stays on one line with its figures whole
// (FittedTable).
enum class Layout { Sample, RealMachines };

// The screen of `list` for whatever the sources answered, written out: a
// summary bar (heading, total, machines running), an empty line, and a table
// with one row per machine on standard output, with a "Host" column after
// "Datastore" when the list has more than one group (its cells tell apart
// every URI named: HostCells), and no table at all when no host answered;
// then the notes and the errors, if any, on standard error (ErrorLines). The
// sample machines are fitted by the table's median rule, cells wrapping; real
// ones by its keep-rows-whole rule, so that each stays on one line with its
// figures whole. Write errors are left to the sink.
void ListMachines(const entity::MachineList& list, Layout layout);

// The line that refuses a value of ORVO_TIMEOUT (DeadlineRefusalLine), on
// standard error, shown instead of any listing.
void ShowDeadlineRefusal(const entity::DeadlineRefusal& refusal);

// What ListMachines writes on standard output when it shows a table, for a
// terminal `terminalColumns` wide on standard input (0: none).
std::string MachinesScreen(const entity::MachineList& list, Layout layout, int terminalColumns);

}  // namespace orvo::views
