#include "cmdline/completion.h"

namespace orvo::cmdline {

void CompletionAnswer(Command& command, const std::vector<std::string>& args) {
  (void)command;
  (void)args;
}

CompletionResult HelpValueCompletion(Command& command, const std::vector<std::string>& args,
                                     std::string_view toComplete) {
  (void)command;
  (void)args;
  (void)toComplete;
  return CompletionResult{{}, 4};
}

}  // namespace orvo::cmdline
