#include "internal/helper/invocation.h"

#include "internal/text/escape_controls.h"

namespace orvo::helper {

Invocation ParseArguments(const std::vector<std::string>& args) {
  Invocation result;
  std::vector<std::string> operands;
  bool optionsEnded = false;
  for (const std::string& arg : args) {
    if (!optionsEnded && arg == "--") {
      optionsEnded = true;
    } else if (!optionsEnded && (arg == "-h" || arg == "--help")) {
      result.action = Invocation::Action::Help;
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

}  // namespace orvo::helper
