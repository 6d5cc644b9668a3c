#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "internal/entity/vm.h"

namespace orvo::service {

// What the service knows of the machines, as one value.
struct Machines {
  std::vector<entity::VirtualMachineOutput> vms;
  // With two or more sources: each source's host, in the order they were
  // named, and for each machine the index of its host here. Both empty with
  // one source, which needs no host column.
  std::vector<std::string> hosts;
  std::vector<std::size_t> hostOf;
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
  // fitted to the terminal as it always has been.
  bool sample = false;
};

}  // namespace orvo::service
