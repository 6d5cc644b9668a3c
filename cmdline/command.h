#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/completion_result.h"

namespace orvo::cmdline {

// A failure is its message; no message means success.
using Error = std::optional<std::string>;

// A boolean flag, the only kind this command line has.
struct Flag {
  std::string name;    // long name, given after "--"
  char shorthand = 0;  // one byte given after "-", or 0 for none
  std::string usage;   // shown in flag listings and completion candidates
  bool value = false;
  std::string defaultText = "false";
  std::string impliedValue = "true";  // taken when the flag is given without "="
  bool changed = false;               // given on the command line
  bool hidden = false;
};

struct FlagTable {
  std::vector<Flag> flags;        // insertion order; listings sort by name
  std::vector<std::string> args;  // positional arguments left by the last parse
  int argsLenAtDash = -1;         // positional arguments seen before "--", or -1
};

// Checked just before a command's action runs.
struct ArgRule {
  enum class Kind { None, NoArgs, MinimumArgs };
  Kind kind = Kind::None;
  std::size_t minimum = 0;  // for MinimumArgs
};

// Root only: how the parser offers the completion command.
struct CompletionOptions {
  bool disableDefaultCmd = false;
  bool disableNoDescFlag = false;
  bool disableDescriptions = false;
  bool hiddenDefaultCmd = false;
};

struct Command;

using Action = std::function<void(Command&, const std::vector<std::string>&)>;
using FallibleAction = std::function<Error(Command&, const std::vector<std::string>&)>;
using ValueCompletion = std::function<CompletionResult(Command&, const std::vector<std::string>&, std::string_view)>;

// One command of the tree. Commands are linked by plain pointers: a tree is
// built once and lives as long as its root; `owned` keeps alive the commands
// that a command created for its children (the parser's built-in commands).
struct Command {
  std::string use;  // name, optionally followed by a space and free text
  std::vector<std::string> aliases;
  std::string shortDescription;
  std::string longDescription;
  std::string example;
  bool hidden = false;

  Action action;                  // makes the command runnable
  FallibleAction fallibleAction;  // also makes it runnable; preferred over `action`
  ArgRule argRule;
  ValueCompletion valueCompletion;

  bool disableFlagParsing = false;     // arguments reach the action untouched
  bool disableFlagsInUseLine = false;  // no " [flags]" in the usage line

  // Switches that no command of this program turns on; honoured all the same.
  bool silenceErrors = false;
  bool silenceUsage = false;
  bool disableSuggestions = false;
  int suggestionDistance = 0;  // 0 or less: the default, 2

  Command* parent = nullptr;
  std::vector<Command*> children;  // insertion order until first sorted
  bool childrenSorted = false;
  std::size_t longestChildName = 0;  // bytes, hidden children included
  // Root only: the parser's own commands, each created once per tree, so
  // that they are known by what they are rather than by their names.
  Command* helpCommand = nullptr;        // `help`
  Command* completeCommand = nullptr;    // `__complete`
  Command* completionCommand = nullptr;  // `completion`

  std::string calledAs;  // the word (name or alias) that selected the command to run
  bool ran = false;

  FlagTable flags;
  CompletionOptions completionOptions;  // root only

  std::vector<std::unique_ptr<Command>> owned;
};

// Derived values.
std::string_view Name(const Command& command);  // the use line up to its first space
std::string CommandPath(const Command& command);
std::string UseLine(const Command& command);  // the usage line, " [flags]" included
std::string NameAndAliases(const Command& command);
bool HasAlias(const Command& command, std::string_view word);
bool Runnable(const Command& command);
bool IsAvailable(const Command& command);
bool HasAvailableChildren(const Command& command);
// Whether a listing or a completion of `parent`'s children shows `child`:
// the available ones, and the root's `help`.
bool IsListed(const Command& parent, const Command& child);
std::size_t NamePadding(const Command& command);  // width of the name column where it is listed
Command& Root(Command& command);

// Tree edits. Adding clears the parent's sorted mark; removing recomputes the
// longest child name from the children that remain.
void AddChild(Command& parent, Command& child);
void RemoveChild(Command& parent, Command& child);
// Sorts by name in byte order, once until the next insertion.
void SortChildren(Command& command);

}  // namespace orvo::cmdline
