#include "cmdline/completion_request.h"

#include <algorithm>
#include <optional>
#include <string_view>
#include <utility>

#include "cmdline/flags.h"
#include "cmdline/quote.h"
#include "cmdline/resolve.h"
#include "internal/text/escape_controls.h"

namespace orvo::cmdline {
namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// "[a b c]", the way the request's error messages show a word list. The
// words are the user's: control characters are escaped so that none reaches
// the terminal or splits a line of the debug file.
std::string bracketed(const std::vector<std::string>& words) {
  std::string text = "[";
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (i > 0) text += ' ';
    text += text::EscapeControls(words[i]);
  }
  text += ']';
  return text;
}

// A one-character name is a shorthand, whatever number of dashes came
// before it.
Flag* lookUp(Command& command, std::string_view name) {
  if (name.size() == 1) return FindShorthand(command.flags, name[0]);
  return FindFlag(command.flags, name);
}

// The last character of `text`, a whole UTF-8 sequence where one ends it, so
// that "-ж" names the flag 'ж' rather than its last byte.
std::string lastCharacter(std::string_view text) {
  for (std::size_t length = std::min<std::size_t>(4, text.size()); length > 1; --length) {
    std::string_view tail = text.substr(text.size() - length);
    if (CharacterLength(tail) == length) return std::string(tail);
  }
  return std::string(text.substr(text.size() - 1));
}

bool isBareFlagArgument(std::string_view word) {
  if (word.find('=') != std::string_view::npos) return false;
  if (startsWith(word, "--")) return word.size() > 2;
  return word.size() >= 2 && word[0] == '-' && word[1] != '-';
}

struct FlagValueCheck {
  Flag* flag = nullptr;  // the flag whose value is being completed
  Error error;           // the flag named is unknown to the command
};

// Finds whether `toComplete` is the value of a flag, either "--name=value"
// in the word itself or a bare "--name" as the last typed word. Adjusts
// `typed` and `toComplete` to what the rest of the request works on.
FlagValueCheck checkFlagValue(Command& command, std::vector<std::string>& typed, std::string& toComplete) {
  std::optional<std::string> name;
  bool withEquals = false;
  std::optional<std::string> setAside;
  const std::string original = toComplete;

  if (startsWith(toComplete, "-") && toComplete.find('=') != std::string::npos) {
    std::size_t eq = toComplete.find('=');
    name = startsWith(toComplete, "--") ? toComplete.substr(2, eq - 2)
                                        : lastCharacter(std::string_view(toComplete).substr(0, eq));
    withEquals = true;
    toComplete = toComplete.substr(eq + 1);
  } else if (!startsWith(toComplete, "-") && !typed.empty() && isBareFlagArgument(typed.back())) {
    const std::string& last = typed.back();
    name = startsWith(last, "--") ? last.substr(2) : lastCharacter(last);
    setAside = std::move(typed.back());
    typed.pop_back();
  }
  if (!name) return {};

  Flag* flag = lookUp(command, *name);
  if (flag == nullptr) {
    if (setAside) typed.push_back(std::move(*setAside));
    toComplete = original;
    return {nullptr, "Subcommand '" + std::string(Name(command)) + "' does not support flag '" +
                         text::EscapeControls(*name) + "'"};
  }
  if (!flag->impliedValue.empty() && !withEquals) {
    // "--verbose <word>": the word is no value of the flag but an argument.
    if (setAside) typed.push_back(std::move(*setAside));
    return {};
  }
  return {flag, std::nullopt};
}

bool anyFlagGiven(const Command& command) {
  for (const Flag& flag : command.flags.flags) {
    if (flag.changed) return true;
  }
  return false;
}

// Flag names for a word that starts with "-": long then short form of each
// flag in name order, leaving out hidden flags and those already given.
CompletionResult flagNameCompletions(const Command& command, std::string_view toComplete) {
  std::vector<const Flag*> flags;
  for (const Flag& flag : command.flags.flags) {
    if (!flag.hidden && !flag.changed) flags.push_back(&flag);
  }
  std::sort(flags.begin(), flags.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });

  CompletionResult result;
  for (const Flag* flag : flags) {
    std::string longForm = "--" + flag->name;
    if (startsWith(longForm, toComplete)) result.candidates.push_back(longForm + '\t' + flag->usage);
    if (flag->shorthand != 0) {
      std::string shortForm = {'-', flag->shorthand};
      if (startsWith(shortForm, toComplete)) {
        result.candidates.push_back(shortForm + '\t' + flag->usage);
      }
    }
  }
  bool onlyPrefix =
      result.candidates.size() == 1 && !result.candidates[0].empty() && result.candidates[0].back() == '=';
  result.directive = onlyPrefix ? kDirectiveNoSpace : kDirectiveNoFileComp;
  return result;
}

CompletionRequest failed(std::string message) { return {CompletionResult{{}, 0}, std::move(message)}; }

}  // namespace

CompletionRequest RequestCompletion(Command& root, const std::vector<std::string>& args) {
  std::vector<std::string> typed(args.begin(), args.empty() ? args.end() : args.end() - 1);
  std::string toComplete = args.empty() ? std::string() : args.back();

  SortChildren(root);
  Resolution found = Resolve(root, typed);
  if (found.error || found.command == nullptr) {
    return failed("unable to find a command for arguments: " + bracketed(typed));
  }
  Command& command = *found.command;
  typed = std::move(found.args);

  // A command that takes its arguments raw has no flags to complete or to
  // parse: everything typed is its argument.
  Flag* valueFlag = nullptr;
  bool flagsOpen = false;
  if (!command.disableFlagParsing) {
    RegisterHelpFlag(command);

    FlagValueCheck check = checkFlagValue(command, typed, toComplete);
    valueFlag = check.flag;

    std::vector<std::string> withDash = typed;
    withDash.emplace_back("--");
    // The parse with an extra "--" leaves one more positional argument only
    // when the words already hold a "--": then no flag names are offered.
    (void)ParseFlags(command.flags, withDash);
    std::size_t positionalWithDash = command.flags.args.size();
    Error parseError = ParseFlags(command.flags, typed);
    flagsOpen = positionalWithDash <= command.flags.args.size();
    if (parseError) {
      return failed("Error while parsing flags from args " + bracketed(typed) + ": " + *parseError);
    }
    if (check.error && flagsOpen) return failed(*check.error);

    if (HelpRequested(command)) return {CompletionResult{{}, kDirectiveNoFileComp}, std::nullopt};
  }
  const std::vector<std::string> positional = command.disableFlagParsing ? typed : command.flags.args;

  if (valueFlag == nullptr && flagsOpen && startsWith(toComplete, "-") && toComplete.find('=') == std::string::npos) {
    return {flagNameCompletions(command, toComplete), std::nullopt};
  }

  CompletionResult result;
  if (valueFlag == nullptr && positional.empty() && !anyFlagGiven(command)) {
    SortChildren(command);
    for (Command* child : command.children) {
      if (!IsListed(command, *child)) continue;
      result.directive = kDirectiveNoFileComp;
      std::string_view name = Name(*child);
      if (startsWith(name, toComplete)) {
        result.candidates.push_back(std::string(name) + '\t' + child->shortDescription);
      }
    }
  }

  // Flags carry no value completion of their own in this command line, so a
  // flag's value gets nothing beyond the children above.
  if (!(valueFlag != nullptr && flagsOpen) && command.valueCompletion) {
    CompletionResult extra = command.valueCompletion(command, positional, toComplete);
    for (std::string& candidate : extra.candidates) result.candidates.push_back(std::move(candidate));
    result.directive = extra.directive;
  }
  return {std::move(result), std::nullopt};
}

CompletionResult HelpValueCompletion(Command& command, const std::vector<std::string>& args,
                                     std::string_view toComplete) {
  Resolution found = Resolve(Root(command), args);
  if (found.error || found.command == nullptr) return {{}, kDirectiveNoFileComp};
  Command& topic = *found.command;
  SortChildren(topic);
  CompletionResult result{{}, kDirectiveNoFileComp};
  for (Command* child : topic.children) {
    if (!IsListed(topic, *child)) continue;
    std::string_view name = Name(*child);
    if (startsWith(name, toComplete)) {
      result.candidates.push_back(std::string(name) + '\t' + child->shortDescription);
    }
  }
  return result;
}

}  // namespace orvo::cmdline
