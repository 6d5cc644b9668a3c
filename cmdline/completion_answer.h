#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "cmdline/completion_request.h"

namespace orvo::cmdline {

// "ShellCompDirectiveNoSpace, ShellCompDirectiveNoFileComp" for 6,
// "ShellCompDirectiveDefault" for 0.
std::string DirectiveNames(int directive);

// The settings an answer is written under, read from the environment.
struct AnswerSettings {
  bool descriptions = true;
  bool activeHelp = true;
};

// `getenv` is a parameter so that tests need not touch the process
// environment.
using GetEnv = const char* (*)(const char* name);
AnswerSettings ReadAnswerSettings(std::string_view program, bool calledNoDesc, GetEnv getenv);

// Standard output of an answer: one candidate a line, then ":" and the
// directive.
std::string AnswerText(const CompletionResult& result, const AnswerSettings& settings);

// The action of `__complete` and `__completeNoDesc`: answers one completion
// request on standard output.
void CompletionAnswer(Command& command, const std::vector<std::string>& args);

}  // namespace orvo::cmdline
