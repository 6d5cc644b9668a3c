#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.h"
#include "cmdline/completion_result.h"

namespace orvo::cmdline {

// What one completion request came to, before it is written out. An error
// does not fail the run: it is reported beside an answer with directive 0.
struct CompletionRequest {
  CompletionResult result;
  Error error;
};

// Answers the words after `__complete`: all but the last are the words typed
// so far, the last is the word being completed. Resolves from `root` and
// registers the help flag on the command found.
CompletionRequest RequestCompletion(Command& root, const std::vector<std::string>& args);

// Value completion of the `help` command: the command names one level below
// the words already typed.
CompletionResult HelpValueCompletion(Command& command, const std::vector<std::string>& args,
                                     std::string_view toComplete);

}  // namespace orvo::cmdline
