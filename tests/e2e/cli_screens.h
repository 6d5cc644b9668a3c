/*
 * Supplies the expected texts that end-to-end tests compare with the captured output of a run. The
 * usage blocks are the building units: a help screen is a description, an empty line and a usage
 * block, while the two failure builders put an error line before and after usage text or a fixed
 * hint. The constants are inline, so the test files that include the header share one definition
 * of each. A constant made from another must stand below it, because they are initialised in the
 * order they appear.
 */
#pragma once

// The program's help and usage screens, byte for byte, shared by the
// end-to-end tests of the command line.

#include <string>

namespace orvo::e2e::screens {
// The screens are laid out as they print, a line of text a line of code.
// clang-format off

inline const std::string kRootUsage =
    "Usage:\n"
    "  orvo [flags]\n"
    "  orvo [command]\n"
    "\n"
    "Available Commands:\n"
    "  help        Help about any command\n"
    "  list        Вывод списка\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for orvo\n"
    "\n"
    "Use \"orvo [command] --help\" for more information about a command.\n";

// Reads kRootUsage while it is being initialised, so it has to stay below it; above it, it would
// read a string not yet constructed.
inline const std::string kRootHelp = "Интерфейс командной строки\n\n" + kRootUsage;

// The root's usage before it has run: no help flag yet.
inline const std::string kRootUsageUnrun =
    "Usage:\n"
    "  orvo\n"
    "  orvo [command]\n"
    "\n"
    "Available Commands:\n"
    "  help        Help about any command\n"
    "  list        Вывод списка\n"
    "\n"
    "Use \"orvo [command] --help\" for more information about a command.\n";

// Kept apart from the help screen because a failed run prints the usage without the description.
// The command's own description is not here but in kListHelp and in both root usage blocks, so a
// change to that wording has to be made in all three.
inline const std::string kListUsage =
    "Usage:\n"
    "  orvo list [flags]\n"
    "\n"
    "Aliases:\n"
    "  list, l\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for list\n";

inline const std::string kListHelp = "Вывод списка\n\n" + kListUsage;

inline const std::string kHelpHelp =
    "Help provides help for any command in the application.\n"
    "Simply type orvo help [path to command] for full details.\n"
    "\n"
    "Usage:\n"
    "  orvo help [command] [flags]\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for help\n";

// Lists the four shells whose own screens come from ScriptUsage below. The closing hint names
// "orvo completion", where the root's names "orvo".
inline const std::string kCompletionHelp =
    "Generate the autocompletion script for orvo for the specified shell.\n"
    "See each sub-command's help for details on how to use the generated script.\n"
    "\n"
    "Usage:\n"
    "  orvo completion [command]\n"
    "\n"
    "Available Commands:\n"
    "  bash        Generate the autocompletion script for bash\n"
    "  fish        Generate the autocompletion script for fish\n"
    "  powershell  Generate the autocompletion script for powershell\n"
    "  zsh         Generate the autocompletion script for zsh\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for completion\n"
    "\n"
    "Use \"orvo completion [command] --help\" for more information about a command.\n";

// Builds the usage block shared by the four script commands, ending in a newline as
// ExecutionFailure needs.
inline std::string ScriptUsage(const std::string& shell) {
  // Bash is the one shell whose usage line has no "[flags]": "bash" gives "  orvo completion
  // bash", "zsh" gives "  orvo completion zsh [flags]". The parentheses around the choice are
  // needed, since + binds tighter than == and ?:.
  return "Usage:\n"
         "  orvo completion " + shell + (shell == "bash" ? "" : " [flags]") + "\n"
         "\n"
         "Flags:\n"
         "  -h, --help              help for " + shell + "\n"
         "      --no-descriptions   disable completion descriptions\n";
}

// The adjacent literals merge into one before + joins them to the usage, so the last "\n" is the
// empty line above "Usage:". The sample commands are indented by a tab, not by spaces.
inline const std::string kBashHelp =
    "Generate the autocompletion script for the bash shell.\n"
    "\n"
    "This script depends on the 'bash-completion' package.\n"
    "If it is not installed already, you can install it via your OS's package manager.\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\tsource <(orvo completion bash)\n"
    "\n"
    "To load completions for every new session, execute once:\n"
    "\n"
    "#### Linux:\n"
    "\n"
    "\torvo completion bash > /etc/bash_completion.d/orvo\n"
    "\n"
    "#### macOS:\n"
    "\n"
    "\torvo completion bash > $(brew --prefix)/etc/bash_completion.d/orvo\n"
    "\n"
    "You will need to start a new shell for this setup to take effect.\n"
    "\n" + ScriptUsage("bash");

inline const std::string kZshHelp =
    "Generate the autocompletion script for the zsh shell.\n"
    "\n"
    "If shell completion is not already enabled in your environment you will need\n"
    "to enable it.  You can execute the following once:\n"
    "\n"
    "\techo \"autoload -U compinit; compinit\" >> ~/.zshrc\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\tsource <(orvo completion zsh)\n"
    "\n"
    "To load completions for every new session, execute once:\n"
    "\n"
    "#### Linux:\n"
    "\n"
    "\torvo completion zsh > \"${fpath[1]}/_orvo\"\n"
    "\n"
    "#### macOS:\n"
    "\n"
    "\torvo completion zsh > $(brew --prefix)/share/zsh/site-functions/_orvo\n"
    "\n"
    "You will need to start a new shell for this setup to take effect.\n"
    "\n" + ScriptUsage("zsh");

inline const std::string kFishHelp =
    "Generate the autocompletion script for the fish shell.\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\torvo completion fish | source\n"
    "\n"
    "To load completions for every new session, execute once:\n"
    "\n"
    "\torvo completion fish > ~/.config/fish/completions/orvo.fish\n"
    "\n"
    "You will need to start a new shell for this setup to take effect.\n"
    "\n" + ScriptUsage("fish");

inline const std::string kPowershellHelp =
    "Generate the autocompletion script for powershell.\n"
    "\n"
    "To load completions in your current shell session:\n"
    "\n"
    "\torvo completion powershell | Out-String | Invoke-Expression\n"
    "\n"
    "To load completions for every new session, add the output of the above command\n"
    "to your powershell profile.\n"
    "\n" + ScriptUsage("powershell");

inline const std::string kCompleteUsage =
    "Usage:\n"
    "  orvo __complete [command-line]\n"
    "\n"
    "Aliases:\n"
    "  __complete, __completeNoDesc\n"
    "\n"
    "Flags:\n"
    "  -h, --help   help for __complete\n";

// Standard error of a run that failed in execution: the parser's line, the
// usage text and an empty line, then the closing line of the failed run.
inline std::string ExecutionFailure(const std::string& error, const std::string& usage) {
  // The usage has to end in a newline for the "\n" after it to make an empty line. With "unknown
  // flag: --foo" and kListUsage the result is "Error: unknown flag: --foo", the usage lines, an
  // empty line, and "unknown flag: --foo" again without the prefix.
  return "Error: " + error + "\n" + usage + "\n" + error + "\n";
}

// Standard error of a run that failed in resolution.
inline std::string ResolutionFailure(const std::string& error) {
  // The error may span several lines and is repeated whole. If it ends in a newline, as one with a
  // suggestion does, an empty line appears before "Run 'orvo --help'" and another at the very end.
  return "Error: " + error + "\nRun 'orvo --help' for usage.\n" + error + "\n";
}

// clang-format on
}  // namespace orvo::e2e::screens
