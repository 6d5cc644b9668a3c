#pragma once

#include <string>
#include <vector>

#include "cmdline/command.h"
#include "cmdline/completion.h"

namespace orvo::cmdline {

// Bits of the completion directive, as the shell scripts read them.
inline constexpr int kDirectiveError = 1;
inline constexpr int kDirectiveNoSpace = 2;
inline constexpr int kDirectiveNoFileComp = 4;
inline constexpr int kDirectiveFilterFileExt = 8;
inline constexpr int kDirectiveFilterDirs = 16;
inline constexpr int kDirectiveKeepOrder = 32;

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

}  // namespace orvo::cmdline
