#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "internal/entity/source_failure.h"
#include "internal/entity/vm.h"

namespace orvo::entity {

// The machines of one source.
struct HostGroup {
  std::string uri;                             // raw, as named; "" for the built-in sample
  std::vector<VirtualMachineOutput> machines;  // in the order they are shown
};

// Every source's answer to one listing, as data: what is shown, and what
// went wrong, is worded by whoever shows it.
struct MachineList {
  // Every URI named, once each, in the order first named, whether it was
  // asked or not (its helper missing): what the hosts are told apart among.
  std::vector<std::string> uris;
  // One group per source asked, in the order the sources were named.
  std::vector<HostGroup> groups;
  // When the limit on open files held the run to fewer hosts at once than
  // it had: how many it could ask at once. 0 otherwise.
  std::size_t heldToByOpenFiles = 0;
  // What the sources said that reports no failure, in the order they were
  // named.
  std::vector<SourceNote> notes;
  // Helpers not installed, each once, in the order first needed: their
  // URIs were not asked.
  std::vector<MissingHelper> missingHelpers;
  // What went wrong with the sources asked, in the order they were named.
  std::vector<SourceFailure> failures;
  // False when not one source answered: a table of nothing would pass for
  // an answer.
  bool answered = true;
};

// Whether anything went wrong: the list may then be incomplete, and the run
// fails.
inline bool AnyFailure(const MachineList& list) { return !list.missingHelpers.empty() || !list.failures.empty(); }

}  // namespace orvo::entity
