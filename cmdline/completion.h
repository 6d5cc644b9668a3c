#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::cmdline {

struct Command;

// Candidates and the directive bits that tell a shell script how to use them.
struct CompletionResult {
  std::vector<std::string> candidates;  // "value" or "value\tdescription"
  int directive = 0;
};

// The action of `__complete` and `__completeNoDesc`: answers one completion
// request on standard output.
void CompletionAnswer(Command& command, const std::vector<std::string>& args);

// Value completion of the `help` command: the command names one level below
// the words already typed.
CompletionResult HelpValueCompletion(Command& command, const std::vector<std::string>& args,
                                     std::string_view toComplete);

// The completion script for `shell` ("bash", "zsh", "fish" or "powershell"),
// for a program called `programName`, built wholly in memory.
std::string CompletionScript(std::string_view shell, std::string_view programName, bool descriptions);

}  // namespace orvo::cmdline
