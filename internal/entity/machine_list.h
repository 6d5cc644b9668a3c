#pragma once

#include <string>
#include <vector>

#include "internal/entity/vm.h"

namespace orvo::entity {

// The machines of one source.
struct HostGroup {
  // The source's Host cell, raw: shown (defused) only when the list has two
  // or more groups.
  std::string host;
  std::vector<VirtualMachineOutput> machines;  // in the order they are shown
};

// Every source's answer to one listing, as one value.
struct MachineList {
  // One group per source, in the order the sources were named; a list of
  // two or more groups shows whose each machine is.
  std::vector<HostGroup> groups;
  // What went wrong, one line each for standard error ("Error: ..."), safe
  // to show, without line feeds. Any line makes the run a failure.
  std::vector<std::string> errors;
  // Lines for standard error that report no failure (a source's own
  // logging), shown before the errors.
  std::vector<std::string> notes;
  // False when not one source answered: a table of nothing would pass for
  // an answer.
  bool answered = true;
  // The built-in sample rather than machines of a real host: its screen is
  // fitted to the terminal by the table builder alone.
  bool sample = false;
};

}  // namespace orvo::entity
