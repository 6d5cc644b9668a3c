/*
 * Finds which command a line of arguments names, before any flag is parsed. Resolve goes down from
 * the root: it takes the first word that is neither a flag nor a flag's value, looks for a child
 * of that name or alias, removes the word and repeats with the child. FirstWordIndex and
 * RemoveWord must skip flag values by the same rule, consumesValue, or the word removed would not
 * be the word found. Flags stay in the remaining arguments. A leftover word at the root can become
 * an error with suggestions from EditDistance.
 */
#include "cmdline/resolve.h"

#include <algorithm>

#include "cmdline/flags.h"
#include "cmdline/quote.h"

namespace orvo::cmdline {
namespace {

// During resolution a command's help flag is not yet registered, so "-h"
// and "--help" count as unknown flags that may take the next argument as a
// value; only flags with an implied value are known to take none.
bool consumesValue(std::string_view arg, const FlagTable& flags) {
  // The value is already attached. Callers test for "--" before calling, as it would otherwise
  // count here as an unknown flag with a value.
  if (arg.find('=') != std::string_view::npos) return false;
  if (arg.starts_with("--")) {
    const Flag* flag = FindFlag(flags, arg.substr(2));
    if (flag == nullptr || flag->impliedValue.empty()) return true;
  }
  // Only a single shorthand can claim the next argument; a cluster such as "-abc" falls through to
  // false.
  if (arg.size() == 2 && arg[0] == '-') {
    const Flag* flag = FindShorthand(flags, arg[1]);
    return flag == nullptr || flag->impliedValue.empty();
  }
  return false;
}

bool isWord(std::string_view arg) { return !arg.empty() && arg[0] != '-'; }

template <typename OnWord>
void scanWords(const std::vector<std::string>& args, const FlagTable& flags, OnWord onWord) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") return;
    if (consumesValue(arg, flags)) {
      // With at most one argument left, it is this flag's value and no word can follow. In {"--x",
      // "v", "w"} two are left, so "v" is skipped and "w" is reported.
      if (args.size() - i - 1 <= 1) return;
      ++i;
      continue;
    }
    if (isWord(arg) && !onWord(i)) return;
  }
}

constexpr int kDefaultSuggestionDistance = 2;

Command* findChild(const Command& command, std::string_view word) {
  for (Command* child : command.children) {
    if (Name(*child) == word || HasAlias(*child, word)) return child;
  }
  return nullptr;
}

// Leaves bytes outside A-Z alone, so UTF-8 sequences survive and the locale plays no part.
char asciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

std::string lowered(std::string_view text) {
  std::string out(text);
  std::transform(out.begin(), out.end(), out.begin(), asciiLower);
  return out;
}

}  // namespace

std::vector<std::string> Words(const std::vector<std::string>& args, const FlagTable& flags) {
  std::vector<std::string> words;
  scanWords(args, flags, [&](std::size_t i) {
    words.push_back(args[i]);
    return true;
  });
  return words;
}

std::optional<std::size_t> FirstWordIndex(const std::vector<std::string>& args, const FlagTable& flags) {
  std::optional<std::size_t> first;
  scanWords(args, flags, [&](std::size_t i) {
    first = i;
    return false;
  });
  return first;
}

std::vector<std::string> RemoveWord(std::vector<std::string> args, std::string_view word, const FlagTable& flags) {
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "--") break;
    if (consumesValue(arg, flags)) {
      // Steps over the value, so for an unknown --x in {"--x", "get", "get"} the second "get" is
      // erased.
      ++i;
      continue;
    }
    if (!arg.starts_with('-') && arg == word) {
      args.erase(args.begin() + static_cast<std::ptrdiff_t>(i));
      break;
    }
  }
  return args;
}

Resolution Resolve(Command& root, std::vector<std::string> args) {
  Resolution result;
  Command* current = &root;
  for (;;) {
    // Uses the flags of the command reached so far, so the same flag may take a value at one level
    // and none at the next.
    std::optional<std::size_t> first = FirstWordIndex(args, current->flags);
    if (!first) break;
    // A copy, because `args` is moved from and loses this element below, while the word is still
    // needed for `calledAs`.
    std::string word = args[*first];
    Command* child = findChild(*current, word);
    if (child == nullptr) break;
    args = RemoveWord(std::move(args), word, current->flags);
    result.calledAs = std::move(word);
    current = child;
  }
  result.command = current;

  // The default argument rule: at a root with subcommands, a word left over
  // names no command.
  if (current->argRule.kind == ArgRule::Kind::None && current->parent == nullptr && !current->children.empty()) {
    if (std::optional<std::size_t> first = FirstWordIndex(args, current->flags)) {
      const std::string& word = args[*first];
      // The error does not stop resolution: the command and remaining arguments are still returned
      // beside it.
      result.error =
          "unknown command " + Quote(word) + " for " + Quote(CommandPath(*current)) + Suggestions(*current, word);
    }
  }
  result.args = std::move(args);
  return result;
}

std::size_t EditDistance(std::string_view a, std::string_view b) {
  // Levenshtein distance over bytes, case-sensitive. "hlep" and "help" are 2 apart, since a swap
  // of neighbours counts as two edits.
  if (a.size() < b.size()) std::swap(a, b);
  // One row over the shorter text keeps memory small for a long argument.
  std::vector<std::size_t> row(b.size() + 1);
  for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
  for (std::size_t i = 1; i <= a.size(); ++i) {
    // Holds the previous row's value one column to the left, which the write to `row` would
    // otherwise destroy.
    std::size_t diagonal = row[0];
    row[0] = i;
    for (std::size_t j = 1; j <= b.size(); ++j) {
      std::size_t above = row[j];
      std::size_t substitution = diagonal + (a[i - 1] == b[j - 1] ? 0 : 1);
      row[j] = std::min({above + 1, row[j - 1] + 1, substitution});
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::string Suggestions(const Command& command, std::string_view typed) {
  if (command.disableSuggestions) return "";
  // Zero or a negative setting means the default of 2.
  const std::size_t distance = static_cast<std::size_t>(command.suggestionDistance > 0 ? command.suggestionDistance
                                                                                       : kDefaultSuggestionDistance);
  const std::string typedLower = lowered(typed);

  std::string block;
  for (const Command* child : command.children) {
    if (!IsAvailable(*child)) continue;
    const std::string name = lowered(Name(*child));
    // The distance is at least the difference in length; skipping the full
    // computation keeps a megabyte-long typo cheap.
    const std::size_t gap =
        name.size() > typedLower.size() ? name.size() - typedLower.size() : typedLower.size() - name.size();
    bool close = gap <= distance && EditDistance(typedLower, name) <= distance;
    // The prefix test catches unfinished names that are too far away by distance: "comp" finds
    // "completion" although the gap is 6.
    if (close || name.starts_with(typedLower)) {
      block += '\t';
      block += Name(*child);
      block += '\n';
    }
  }
  if (block.empty()) return "";
  // Starts with a blank line because Resolve appends it directly to the error message; without
  // matches nothing is added.
  return "\n\nDid you mean this?\n" + block;
}

}  // namespace orvo::cmdline
