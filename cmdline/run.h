#pragma once

#include <string>
#include <vector>

#include "cmdline/command.h"

namespace orvo::cmdline {

// What executing one command came to.
struct Execution {
  enum class Outcome { Done, HelpRequested, Failed };
  Outcome outcome = Outcome::Done;
  Error error;  // set when Failed
};

// Registers the help flag, parses the flags, applies the argument rule and
// runs the action; writes nothing itself.
Execution ExecuteCommand(Command& command, const std::vector<std::string>& args);

struct RunResult {
  Command* command = nullptr;  // the command selected, or where resolution stopped
  Error error;
};

// Runs the tree of `command` on the arguments after the program name: adds
// the built-in commands, resolves, executes, and writes every help screen and
// error message before it returns. An error means a failed run.
RunResult RunCommandLine(Command& command, std::vector<std::string> args);

}  // namespace orvo::cmdline
