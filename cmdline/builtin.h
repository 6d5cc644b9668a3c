#pragma once

#include "cmdline/command.h"
#include "cmdline/resolve.h"

namespace orvo::cmdline {

// The parser's own commands. Each is created once per tree, owned by the
// root, known by the root's pointer to it, and attached or detached as a run
// needs it.

// Appends `help` as the root's last child when the root has children.
void AttachHelpCommand(Command& root);

// The completion-request command `__complete` (alias `__completeNoDesc`),
// created on first use; not attached.
Command& CompleteCommand(Command& root);

// Appends the hidden `completion` command with its four script commands,
// unless it is a child already, and returns it; nullptr when the root's
// options disable it or a command of the root's own answers to "completion".
Command* AttachCompletionCommand(Command& root);

// Whether the root has a child that is not one of the parser's own.
bool HasOwnChildren(const Command& root);

// Whether a run that resolved to `found` uses `completion`: it selects it,
// or is a completion request whose first typed word is "completion".
bool CallsCompletionCommand(const Command& root, const Resolution& found);

}  // namespace orvo::cmdline
