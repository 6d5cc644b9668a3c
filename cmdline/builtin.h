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

// Appends the `completion` command, hidden as the root's options say, unless
// it is a child already, and returns it; nullptr when the root's options
// disable it or a command of the root's own answers to "completion". Its four
// script commands are made with it unless it is hidden and no word of `args`
// is "completion": such a run can neither reach nor list them.
Command* AttachCompletionCommand(Command& root, const std::vector<std::string>& args);

// Whether the root has a child that is not one of the parser's own.
bool HasOwnChildren(const Command& root);

// Whether the first word of `args` names a child of the root that is not one
// of the parser's own. Such a run resolves beneath that child whether or not
// the built-ins are attached: they hang from the root alone, after its own
// children, and a run below the root neither lists nor suggests them.
bool NamesOwnCommand(const Command& root, const std::vector<std::string>& args);

// Whether a run that resolved to `found` uses `completion`: it selects it,
// or is a completion request whose first typed word is "completion".
bool CallsCompletionCommand(const Command& root, const Resolution& found);

// Resolves `args` with every built-in command attached for the one
// resolution; the run then keeps only those it uses. `__complete` stays a
// child only in a run that calls it, so that no other run can select, list
// or suggest it; `completion` stays at a root with commands of its own, and
// elsewhere only when asked for, so that such a root keeps taking plain
// arguments.
Resolution ResolveWithBuiltins(Command& root, std::vector<std::string> args);

}  // namespace orvo::cmdline
