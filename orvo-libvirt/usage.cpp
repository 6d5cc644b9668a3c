/*
 * Reads the command line into an Invocation and supplies the help text. The action starts as
 * UsageError, so the error branches set only the problem, and List is chosen once exactly one
 * non-empty operand is left. Help and unknown options return at once, so whichever comes first
 * decides the result.
 */
#include "orvo-libvirt/usage.h"

#include "internal/text/escape_controls.h"

namespace orvo::libvirt {

Invocation ParseArguments(const std::vector<std::string>& args) {
  Invocation result;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    // Only the first "--" is dropped: "-- --" gives the URI "--".
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "-h" || arg == "--help")) {
      result.action = Invocation::Action::Help;
      // A lone "-" is too short to be an option and becomes an operand.
      return result;
    } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
      result.problem = "unknown option \"" + text::EscapeControls(arg) + "\"";
      return result;
    } else {
      operands.push_back(arg);
    }
  }
  if (operands.empty()) {
    result.problem = "a connection URI is needed";
  } else if (operands.size() > 1) {
    result.problem = "one connection URI only, not " + std::to_string(operands.size());
  } else if (operands[0].empty()) {
    // An empty name would make libvirt guess a default hypervisor, which is
    // never what an empty variable in a script meant.
    result.problem = "the connection URI is empty";
  } else {
    result.action = Invocation::Action::List;
    result.uri = operands[0];
  }
  return result;
}

std::string HelpText() {
  // kUsageLine ends its own line, so the next "\n" makes a blank one.
  return std::string(kUsageLine) +
         "\n"
         "Lists the virtual machines of one libvirt connection, one JSON object a line,\n"
         "sorted by name, then UUID. Keys: vm_uuid, status, name, autostart, cpu,\n"
         "datastore_name, memory (GiB); a key with a zero value is left out.\n"
         "\n"
         "Failures go to standard error, one line each: \"Error: URI: reason\".\n"
         "Exit status: 0 when every machine was written, 1 otherwise.\n";
}

}  // namespace orvo::libvirt
