/*
 * Gives a root command its built-in `help`, `completion` and `__complete` commands and resolves a
 * command line with them in place. ResolveWithBuiltins drives this: it attaches all that apply,
 * resolves, takes off those the run does not need, and resolves again where that can change the
 * answer. Each built-in is owned by the root and remembered in a pointer there, so a tree that is
 * run again reuses the same objects. The actions defined first are merely stored in the commands
 * here.
 */
#include "cmdline/builtin.h"

#include <algorithm>
#include <cerrno>
#include <memory>

#include "cmdline/completion_answer.h"
#include "cmdline/completion_request.h"
#include "cmdline/completion_scripts.h"
#include "cmdline/flags.h"
#include "cmdline/help.h"
#include "cmdline/output_failure.h"
#include "cmdline/quote.h"
#include "cmdline/resolve.h"
#include "internal/output/sink.h"

namespace orvo::cmdline {
namespace {

// Ownership is separate from the list of children, so a command can be detached and attached again
// without being destroyed. The reference stays valid when `owned` grows, because the vector moves
// the pointers and not the commands.
Command& own(Command& root, std::unique_ptr<Command> command) {
  root.owned.push_back(std::move(command));
  return *root.owned.back();
}

// Replaces every "%[1]s" with the program's name.
std::string withProgram(std::string_view text, std::string_view program) {
  static constexpr std::string_view kMarker = "%[1]s";
  // Sized once: these texts are built on every run.
  std::size_t markers = 0;
  for (std::size_t at = 0; (at = text.find(kMarker, at)) != std::string_view::npos; at += kMarker.size()) ++markers;
  std::string out;
  // An upper bound, since the markers' own bytes are still counted: two markers and the name
  // "orvo" reserve 8 bytes beyond the text.
  out.reserve(text.size() + markers * program.size());
  // Each pass drops the text up to and including the marker. The inserted name is never searched,
  // so a marker inside it would stay as it is.
  for (std::size_t at; (at = text.find(kMarker)) != std::string_view::npos;) {
    out += text.substr(0, at);
    out += program;
    text.remove_prefix(at + kMarker.size());
  }
  out += text;
  return out;
}

// No candidates, and a directive that keeps the shell from offering file names: the commands using
// this take no arguments.
CompletionResult noFileCompletion(Command&, const std::vector<std::string>&, std::string_view) {
  return CompletionResult{{}, kDirectiveNoFileComp};
}

void helpAction(Command& command, const std::vector<std::string>& args) {
  Command& root = Root(command);
  // The topic is looked up from the root, not from `help` itself, so `help list` finds the same
  // command as `list`.
  Resolution found = Resolve(root, args);
  if (found.error || found.command == nullptr) {
    output::Write(output::Stderr(), "Unknown help topic " + QuoteList(args) + "\n");
    WriteUsage(root);
    return;
  }
  // The topic's command is not being run, so its help flag is registered here for the screen to
  // show it.
  RegisterHelpFlag(*found.command);
  WriteHelp(*found.command);
}

Error writeScript(Command& command, const std::vector<std::string>&) {
  const Flag* noDescriptions = FindFlag(command.flags, "no-descriptions");
  // A missing flag counts as not given, because addScriptCommands leaves it out under some root
  // options.
  const bool descriptions = noDescriptions == nullptr || !noDescriptions->value;
  output::Sink& out = output::Stdout();
  // The script command's name is the shell's name, which selects the script.
  output::Write(out, CompletionScript(Name(command), Name(Root(command)), descriptions));
  // A reader that went away ends the run quietly, as a filter should.
  if (out.error != 0 && out.error != EPIPE) return StdoutFailureText(out.error);
  return std::nullopt;
}

struct ScriptCommand {
  std::string_view shell;
  std::string_view longDescription;
  // Stored inverted, as disableFlagsInUseLine; of the four entries bash alone has it false.
  bool flagsInUseLine;
};

// The long texts are templates: each "%[1]s" becomes the program's name when the command is built.
// Other percent signs or brackets, such as "${fpath[1]}", pass through unchanged.
constexpr ScriptCommand kScriptCommands[] = {
    {"bash",
     "Generate the autocompletion script for the bash shell.\n\n"
     "This script depends on the 'bash-completion' package.\n"
     "If it is not installed already, you can install it via your OS's package manager.\n\n"
     "To load completions in your current shell session:\n\n"
     "\tsource <(%[1]s completion bash)\n\n"
     "To load completions for every new session, execute once:\n\n"
     "#### Linux:\n\n"
     "\t%[1]s completion bash > /etc/bash_completion.d/%[1]s\n\n"
     "#### macOS:\n\n"
     "\t%[1]s completion bash > $(brew --prefix)/etc/bash_completion.d/%[1]s\n\n"
     "You will need to start a new shell for this setup to take effect.\n",
     false},
    {"zsh",
     "Generate the autocompletion script for the zsh shell.\n\n"
     "If shell completion is not already enabled in your environment you will need\n"
     "to enable it.  You can execute the following once:\n\n"
     "\techo \"autoload -U compinit; compinit\" >> ~/.zshrc\n\n"
     "To load completions in your current shell session:\n\n"
     "\tsource <(%[1]s completion zsh)\n\n"
     "To load completions for every new session, execute once:\n\n"
     "#### Linux:\n\n"
     "\t%[1]s completion zsh > \"${fpath[1]}/_%[1]s\"\n\n"
     "#### macOS:\n\n"
     "\t%[1]s completion zsh > $(brew --prefix)/share/zsh/site-functions/_%[1]s\n\n"
     "You will need to start a new shell for this setup to take effect.\n",
     true},
    {"fish",
     "Generate the autocompletion script for the fish shell.\n\n"
     "To load completions in your current shell session:\n\n"
     "\t%[1]s completion fish | source\n\n"
     "To load completions for every new session, execute once:\n\n"
     "\t%[1]s completion fish > ~/.config/fish/completions/%[1]s.fish\n\n"
     "You will need to start a new shell for this setup to take effect.\n",
     true},
    {"powershell",
     "Generate the autocompletion script for powershell.\n\n"
     "To load completions in your current shell session:\n\n"
     "\t%[1]s completion powershell | Out-String | Invoke-Expression\n\n"
     "To load completions for every new session, add the output of the above command\n"
     "to your powershell profile.\n",
     true},
};

Command& createCompletionCommand(Command& root) {
  const std::string program(Name(root));
  auto completion = std::make_unique<Command>();
  completion->use = "completion";
  completion->shortDescription = "Generate the autocompletion script for the specified shell";
  completion->longDescription = withProgram(
      "Generate the autocompletion script for %[1]s for the specified shell.\n"
      "See each sub-command's help for details on how to use the generated script.\n",
      program);
  completion->hidden = root.completionOptions.hiddenDefaultCmd;
  completion->argRule = {ArgRule::Kind::NoArgs, 0};
  completion->valueCompletion = noFileCompletion;
  Command& parent = own(root, std::move(completion));
  // Remembered but not yet a child of the root; the caller attaches it.
  root.completionCommand = &parent;
  return parent;
}

// The four script commands under `completion`, made once. Their texts are
// most of what the built-ins cost to build.
void addScriptCommands(Command& root, Command& parent) {
  // A tree that is run again already has them, and adding them once more would list each shell
  // twice.
  if (!parent.children.empty()) return;
  const std::string program(Name(root));
  // Either option is enough to drop the flag.
  const bool noDescriptionsFlag =
      !root.completionOptions.disableNoDescFlag && !root.completionOptions.disableDescriptions;
  for (const ScriptCommand& entry : kScriptCommands) {
    auto script = std::make_unique<Command>();
    script->use = std::string(entry.shell);
    script->shortDescription = "Generate the autocompletion script for " + std::string(entry.shell);
    script->longDescription = withProgram(entry.longDescription, program);
    script->argRule = {ArgRule::Kind::NoArgs, 0};
    script->valueCompletion = noFileCompletion;
    script->disableFlagsInUseLine = !entry.flagsInUseLine;
    // The fallible kind of action, since writing the script can fail and that error has to reach
    // the caller.
    script->fallibleAction = writeScript;
    if (noDescriptionsFlag) {
      AddBoolFlag(script->flags, "no-descriptions", 0, "disable completion descriptions");
    }
    AddChild(parent, own(root, std::move(script)));
  }
}

}  // namespace

void AttachHelpCommand(Command& root) {
  // With no commands there is nothing to give help about, so a bare root gets no `help`.
  if (root.children.empty()) return;
  if (root.helpCommand == nullptr) {
    auto help = std::make_unique<Command>();
    help->use = "help [command]";
    help->shortDescription = "Help about any command";
    help->longDescription = "Help provides help for any command in the application.\nSimply type " +
                            std::string(Name(root)) + " help [path to command] for full details.";
    help->action = helpAction;
    help->valueCompletion = HelpValueCompletion;
    root.helpCommand = &own(root, std::move(help));
  }
  // On a later run the command is already attached; taking it off first keeps it from being listed
  // twice.
  RemoveChild(root, *root.helpCommand);
  AddChild(root, *root.helpCommand);
}

// Makes the command or returns the one made earlier, without attaching it; ResolveWithBuiltins
// does that.
Command& CompleteCommand(Command& root) {
  if (root.completeCommand != nullptr) return *root.completeCommand;
  auto complete = std::make_unique<Command>();
  complete->use = "__complete [command-line]";
  complete->aliases = {"__completeNoDesc"};
  complete->shortDescription = "Request shell completion choices for the specified command-line";
  complete->longDescription =
      "__complete is a special command that is used by the shell completion logic\n"
      "to request completion choices for the specified command-line.";
  complete->hidden = true;
  // The arguments are somebody else's command line. Flags in it, such as --help, must reach
  // CompletionAnswer as words and not act on `__complete`.
  complete->disableFlagParsing = true;
  complete->disableFlagsInUseLine = true;
  complete->argRule = {ArgRule::Kind::MinimumArgs, 1};
  complete->action = CompletionAnswer;
  root.completeCommand = &own(root, std::move(complete));
  return *root.completeCommand;
}

// Returns the attached built-in, or null when it is switched off or the program has a `completion`
// command or alias of its own, which then takes precedence. The arguments decide only whether the
// script commands are built.
Command* AttachCompletionCommand(Command& root, const std::vector<std::string>& args) {
  if (root.completionOptions.disableDefaultCmd) return nullptr;
  Command* completion = nullptr;
  for (Command* child : root.children) {
    // Compared by address before the names are looked at: the built-in is called "completion" too
    // and would otherwise be taken for the program's own command.
    if (child == root.completionCommand) {
      completion = child;  // kept by an earlier run
      break;
    }
    if (Name(*child) == "completion" || HasAlias(*child, "completion")) return nullptr;
  }
  if (completion == nullptr) {
    // An earlier run may have made the command and detached it again, in which case it is put back
    // rather than rebuilt.
    completion = root.completionCommand != nullptr ? root.completionCommand : &createCompletionCommand(root);
    AddChild(root, *completion);
  }
  // A hidden `completion` is neither listed nor suggested, so its script
  // commands can only matter to a run that names it.
  if (!completion->hidden || std::find(args.begin(), args.end(), "completion") != args.end()) {
    addScriptCommands(root, *completion);
  }
  return completion;
}

// True when the root has a child other than the three built-ins. They are told apart by address,
// so a program's own command named "help" counts.
bool HasOwnChildren(const Command& root) {
  return std::any_of(root.children.begin(), root.children.end(), [&](const Command* child) {
    return child != root.helpCommand && child != root.completeCommand && child != root.completionCommand;
  });
}

bool NamesOwnCommand(const Command& root, const std::vector<std::string>& args) {
  const std::optional<std::size_t> first = FirstWordIndex(args, root.flags);
  // No word at all, for example flags alone, names no command.
  if (!first) return false;
  const std::string_view word = args[*first];
  return std::any_of(root.children.begin(), root.children.end(), [&](const Command* child) {
    // A built-in is passed over even when its name matches. For a root with `list` (alias `l`),
    // both `list` and `l` give true and the attached built-in `help` gives false.
    if (child == root.helpCommand || child == root.completeCommand || child == root.completionCommand) return false;
    return Name(*child) == word || HasAlias(*child, word);
  });
}

bool CallsCompletionCommand(const Command& root, const Resolution& found) {
  if (found.error || found.command == nullptr || root.completionCommand == nullptr) return false;
  if (found.command == root.completionCommand) return true;
  // More than one argument is needed because the last one is still being typed. `__complete
  // completion ""` asks for what follows `completion` and gives true; `__complete completion` is
  // still completing that word and gives false.
  return found.command == root.completeCommand && found.args.size() > 1 && found.args[0] == "completion";
}

Resolution ResolveWithBuiltins(Command& root, std::vector<std::string> args) {
  // All built-ins have to be attached before the first Resolve, or a command line naming one would
  // not find it.
  AttachHelpCommand(root);
  Command& complete = CompleteCommand(root);
  RemoveChild(root, complete);
  AddChild(root, complete);
  Command* completion = AttachCompletionCommand(root, args);
  Resolution found = Resolve(root, args);

  bool detached = false;
  // `__complete` stays attached only for a run that calls it; any other run goes on without it
  // among the root's children. The object itself is kept for the next run.
  if (found.command != &complete || found.error) {
    RemoveChild(root, complete);
    detached = true;
  }
  // For a root without commands of its own, `completion` would be what turns it into a program
  // with subcommands, so it goes unless this run is about it.
  if (completion != nullptr && !HasOwnChildren(root) && !CallsCompletionCommand(root, found)) {
    RemoveChild(root, *completion);
    detached = true;
  }
  // Only a root without commands of its own can resolve differently without
  // the built-ins: a word then names no command instead of failing as one.
  if (detached && !HasOwnChildren(root)) found = Resolve(root, std::move(args));
  return found;
}

}  // namespace orvo::cmdline
