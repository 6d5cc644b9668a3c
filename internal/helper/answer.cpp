#include "internal/helper/answer.h"

#include <cerrno>
#include <cstring>

#include "internal/output/sink.h"
#include "internal/text/message_line.h"

namespace orvo::helper {

int WriteAnswer(std::string_view uri, std::vector<entity::VirtualMachineOutput> machines,
                std::vector<std::string> reasons) {
  entity::SortByNameThenUUID(machines);
  output::Write(output::Stdout(), entity::ToJSONLines(machines));
  const int writeError = output::Stdout().error;
  if (writeError != 0 && writeError != EPIPE) {
    reasons.push_back(std::string("cannot write the list: ") + std::strerror(writeError));
  }
  std::string errors;
  for (const std::string& reason : reasons) errors += text::SafeErrorLine(uri, reason);
  output::Write(output::Stderr(), errors);
  return writeError == 0 && reasons.empty() ? 0 : 1;
}

int WriteHelpOrUsage(const Invocation& invocation, std::string_view usageLine, std::string_view helpText) {
  if (invocation.action == Invocation::Action::Help) {
    output::Write(output::Stdout(), helpText);
    return output::Stdout().error == 0 ? 0 : 1;
  }
  std::string text = "Error: " + invocation.problem + "\n";
  text += usageLine;
  output::Write(output::Stderr(), text);
  return 1;
}

}  // namespace orvo::helper
