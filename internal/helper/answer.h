#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "internal/entity/vm.h"
#include "internal/helper/invocation.h"

namespace orvo::helper {

// The end of a helper's run: `machines` sorted and written to standard
// output as JSON lines, then one error line for each of `reasons` (and for a
// failed write) on standard error. Returns the exit status: 0 when every
// machine was written and nothing failed. A reader that went away (`| head`)
// wanted no more: the status says the list is incomplete, without a message
// nobody asked for.
int WriteAnswer(std::string_view uri, std::vector<entity::VirtualMachineOutput> machines,
                std::vector<std::string> reasons);

// For a command line that asks for no listing: the help text on standard
// output, or the problem and the usage line on standard error. Returns the
// exit status.
int WriteHelpOrUsage(const Invocation& invocation, std::string_view usageLine, std::string_view helpText);

}  // namespace orvo::helper
