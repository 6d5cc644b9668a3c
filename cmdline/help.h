#pragma once

#include <string>

#include "cmdline/command.h"

namespace orvo::cmdline {

// The usage screen: "Usage:", usage lines, aliases, examples, available
// commands, flags, the closing hint; always ends with one line break. Sorts
// the children on first need, hence not const.
std::string UsageText(Command& command);

// The description (long, else short) and a blank line, then the usage text
// when the command is runnable or has children.
std::string HelpText(Command& command);

// Help screens go to standard output, usage screens to standard error.
void WriteHelp(Command& command);
void WriteUsage(Command& command);

}  // namespace orvo::cmdline
