#pragma once

#include <chrono>
#include <string>
#include <string_view>
#include <vector>

#include "internal/entity/source_failure.h"
#include "internal/entity/vm.h"
#include "internal/process/run_children.h"

namespace orvo::service {

// What one run of the helper for one URI comes to.
struct HostAnswer {
  std::vector<entity::VirtualMachineOutput> vms;  // in the helper's order
  // What went wrong, in the order found: the helper's own reasons, then
  // what orvo saw that the helper did not (or could not) report.
  std::vector<entity::FailureKind> failures;
  // The helper's other lines of standard error, in order: libvirt's debug
  // log (LIBVIRT_DEBUG), a library's warning. They report no failure,
  // whether the helper failed or not; where the middle of a flood was
  // dropped, one of them says how many bytes are not shown.
  std::vector<entity::NoteKind> notes;
  // Whether the host answered at all: the helper succeeded, or at least
  // some machines came back before it failed.
  bool answered = false;
};

// Records taken from one helper. A record in memory is tens of times the
// size of its shortest line ("{}"), so a broken helper could otherwise turn
// its output into more memory than the machine has.
inline constexpr std::size_t kMaxRecords = 4'000'000;

// Reads a finished helper: one record per line of its standard output, its
// own reasons from its "Error: " lines on standard error, and a failure of
// orvo's own for every way the run went wrong that the helper did not (or
// could not) report: a deadline passed, a signal, a failure without a word,
// lines that are no records. Every text taken from the child is escaped.
// `helper` (its path) and `limits` (those it ran under) only go into those
// failures; at most `maxRecords` records are taken.
HostAnswer ReadHelperAnswer(std::string_view uri, const process::ChildResult& result, std::string_view helper,
                            const process::ChildLimits& limits, std::size_t maxRecords = kMaxRecords);

}  // namespace orvo::service
