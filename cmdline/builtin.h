#pragma once

#include <string>
#include <vector>

#include "cmdline/command.h"

namespace orvo::cmdline {

// The parser's own commands. Each is created once per tree, owned by the
// root, and attached or detached as a run needs it.

// Appends `help` as the root's last child when the root has children.
void AttachHelpCommand(Command& root);

// The completion-request command `__complete` (alias `__completeNoDesc`),
// created on first use.
Command& CompleteCommand(Command& root);

// Attaches the hidden `completion` command with its four script commands,
// unless the root's options disable it or a child already answers to
// "completion". `args` decides whether a root with no command of its own
// needs it in this run.
void AttachCompletionCommand(Command& root, const std::vector<std::string>& args);

}  // namespace orvo::cmdline
