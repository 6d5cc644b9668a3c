/*
 * Takes one command line from words to outcome: the tree is resolved to a command, which then
 * parses its flags, has its positional arguments checked and runs its action. ExecuteCommand
 * reports how that ended, and RunCommandLine turns the report into a help screen, error text or
 * silence. Errors travel as optional strings, so an empty one means success.
 */
#include "cmdline/run.h"

#include "cmdline/builtin.h"
#include "cmdline/flags.h"
#include "cmdline/help.h"
#include "cmdline/quote.h"
#include "cmdline/resolve.h"
#include "internal/output/sink.h"

namespace orvo::cmdline {
namespace {

Execution failed(std::string text) { return {Execution::Outcome::Failed, std::move(text)}; }

Error checkArgRule(const Command& command, const std::vector<std::string>& args) {
  switch (command.argRule.kind) {
    case ArgRule::Kind::None: return std::nullopt;
    case ArgRule::Kind::NoArgs:
      if (args.empty()) return std::nullopt;
      return "unknown command " + Quote(args.front()) + " for " + Quote(CommandPath(command));
    // With a minimum of 2 and one argument, the text is "requires at least 2 arg(s), only received
    // 1".
    case ArgRule::Kind::MinimumArgs:
      if (args.size() >= command.argRule.minimum) return std::nullopt;
      return "requires at least " + std::to_string(command.argRule.minimum) + " arg(s), only received " +
             std::to_string(args.size());
  }
  return std::nullopt;
}

void writeError(std::string_view text) {
  std::string line = "Error: ";
  line += text;
  line += '\n';
  output::Write(output::Stderr(), line);
}

}  // namespace

Execution ExecuteCommand(Command& command, const std::vector<std::string>& args) {
  // Comes before parsing, so that the table already holds the help flag when the arguments are
  // read.
  RegisterHelpFlag(command);
  if (!command.disableFlagParsing) {
    if (Error error = ParseFlags(command.flags, args)) return failed(std::move(*error));
  }
  // Tested before the argument rule, so a request for help succeeds even with arguments the rule
  // would refuse.
  if (HelpRequested(command) || !Runnable(command)) return {Execution::Outcome::HelpRequested, {}};

  // A copy: an action may parse this command's flags again.
  const std::vector<std::string> positional = command.disableFlagParsing ? args : command.flags.args;
  if (Error error = checkArgRule(command, positional)) return failed(std::move(*error));
  // When both kinds of action are set, this one runs and the plain action is skipped.
  if (command.fallibleAction) {
    if (Error error = command.fallibleAction(command, positional)) return failed(std::move(*error));
    return {};
  }
  command.action(command, positional);
  return {};
}

RunResult RunCommandLine(Command& command, std::vector<std::string> args) {
  Command& root = Root(command);
  // A run of one of the root's own commands needs none of the built-ins,
  // and building them (the completion commands' texts above all) is most of
  // what such a run costs before its action.
  Resolution found;
  if (NamesOwnCommand(root, args)) {
    // Left by an earlier run that called it; a child only in such a run.
    if (root.completeCommand != nullptr) RemoveChild(root, *root.completeCommand);
    found = Resolve(root, std::move(args));
  } else {
    found = ResolveWithBuiltins(root, std::move(args));
  }

  if (found.error) {
    Command& where = *found.command;
    // Only the command where resolution stopped is asked here; the root's setting counts for
    // execution failures below.
    if (!where.silenceErrors) {
      writeError(*found.error);
      output::Write(output::Stderr(), "Run '" + CommandPath(where) + " --help' for usage.\n");
    }
    return {&where, found.error};
  }

  Command& selected = *found.command;
  selected.ran = true;
  // The root is selected by no word, so its own name stands in.
  selected.calledAs = found.calledAs.empty() ? std::string(Name(selected)) : found.calledAs;

  Execution execution = ExecuteCommand(selected, found.args);
  switch (execution.outcome) {
    case Execution::Outcome::Done: return {&selected, std::nullopt};
    case Execution::Outcome::HelpRequested: WriteHelp(selected); return {&selected, std::nullopt};
    case Execution::Outcome::Failed: break;
  }
  // Silence set on either the command or the root is enough. Error and usage are silenced
  // separately, and the error is returned regardless.
  if (!selected.silenceErrors && !root.silenceErrors) writeError(*execution.error);
  if (!selected.silenceUsage && !root.silenceUsage) {
    output::Write(output::Stderr(), UsageText(selected) + "\n");
  }
  return {&selected, execution.error};
}

}  // namespace orvo::cmdline
