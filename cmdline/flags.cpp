/*
 * Matches command-line arguments against a flag table and lays that table out for help screens.
 * ParseFlags walks the arguments with one cursor and hands the dashed ones to parseLong or
 * parseShort, which may advance the same cursor to take a value. Both store through setFlag, so a
 * value counts only once ParseBool accepts it. Flags sit by value in the table's vector and are
 * found by linear search, first match first. RegisterHelpFlag has to run before ParseFlags for a
 * table without its own "help" flag to know --help.
 */
#include "cmdline/flags.h"

#include <algorithm>
#include <array>

#include "cmdline/quote.h"
#include "internal/text/escape_controls.h"

namespace orvo::cmdline {
namespace {

// Parses before it stores, so a rejected value leaves `value` and `changed` as they were.
// `changed` records that the flag was given: "--help=false" sets it although the value becomes
// false.
Error setFlag(Flag& flag, std::string_view value) {
  std::optional<bool> parsed = ParseBool(value);
  if (!parsed) {
    std::string quoted = Quote(value);
    return "invalid argument " + quoted + " for " + Quote(FlagDisplayName(flag)) + " flag: ParseBool: parsing " +
           quoted + ": invalid syntax";
  }
  flag.value = *parsed;
  flag.changed = true;
  return std::nullopt;
}

// "--name" or "--name=value"; a flag that needs a value may take the next argument.
Error parseLong(FlagTable& table, std::string_view arg, std::vector<std::string>::const_iterator& next,
                std::vector<std::string>::const_iterator end) {
  std::string_view name = arg.substr(2);
  // Refuses "--=x" and "---x". A bare "--" does not get here, since ParseFlags handles it first.
  if (name.empty() || name[0] == '-' || name[0] == '=') {
    return "bad flag syntax: " + text::EscapeControls(arg);
  }
  std::size_t eq = name.find('=');
  std::string_view flagName = name.substr(0, eq);
  Flag* flag = FindFlag(table, flagName);
  if (flag == nullptr) return "unknown flag: --" + text::EscapeControls(flagName);
  // An explicit value goes before the implied one, so "--help=false" can turn a flag off.
  // "--help=" passes an empty value, which ParseBool rejects.
  if (eq != std::string_view::npos) return setFlag(*flag, name.substr(eq + 1));
  if (!flag->impliedValue.empty()) return setFlag(*flag, flag->impliedValue);
  if (next == end) return "flag needs an argument: " + text::EscapeControls(arg);
  // `next` is the caller's cursor: moving it keeps ParseFlags from reading the value again as an
  // argument. The value is taken even when it starts with '-'.
  std::string_view value = *next++;
  return setFlag(*flag, value);
}

// "-abc", "-a=value": one shorthand at a time, each seen with the rest of
// the argument from it on.
Error parseShort(FlagTable& table, std::string_view arg, std::vector<std::string>::const_iterator& next,
                 std::vector<std::string>::const_iterator end) {
  std::string_view shorthands = arg.substr(1);
  while (!shorthands.empty()) {
    // Arguments meant for a test harness ("-test.v") pass untouched.
    if (shorthands.starts_with("test.")) return std::nullopt;
    unsigned char c = static_cast<unsigned char>(shorthands[0]);
    Flag* flag = FindShorthand(table, static_cast<char>(c));
    if (flag == nullptr) {
      // Shorthands are single bytes, but the one shown is the whole character
      // typed: on a Cyrillic layout "-ж" is the likely typo for "-h".
      return "unknown shorthand flag: " + QuoteCharacter(shorthands) + " in -" + text::EscapeControls(shorthands);
    }
    // "-a=true" arrives as "a=true", so the value starts at index 2 and uses up the argument.
    if (shorthands.size() > 2 && shorthands[1] == '=') return setFlag(*flag, shorthands.substr(2));
    if (!flag->impliedValue.empty()) {
      // A flag with an implied value leaves the rest to further shorthands: "-abc" sets a, then
      // looks up b. If b fails, a keeps its value.
      if (Error error = setFlag(*flag, flag->impliedValue)) return error;
      shorthands.remove_prefix(1);
      continue;
    }
    // With no implied value, the rest of the argument is the value: "-atrue" passes "true".
    if (shorthands.size() > 1) return setFlag(*flag, shorthands.substr(1));
    if (next == end) {
      return "flag needs an argument: " + QuoteCharacter(shorthands) + " in -" + text::EscapeControls(shorthands);
    }
    std::string_view value = *next++;
    return setFlag(*flag, value);
  }
  return std::nullopt;
}

}  // namespace

Flag* FindFlag(FlagTable& table, std::string_view name) {
  for (Flag& flag : table.flags) {
    if (flag.name == name) return &flag;
  }
  return nullptr;
}

const Flag* FindFlag(const FlagTable& table, std::string_view name) {
  // Lets one search serve both overloads; it writes nothing to the table, and the result is const
  // again on return.
  return FindFlag(const_cast<FlagTable&>(table), name);
}

Flag* FindShorthand(FlagTable& table, char shorthand) {
  // 0 marks a flag without a shorthand, so without this check a lookup of 0 would return the first
  // such flag.
  if (shorthand == 0) return nullptr;
  for (Flag& flag : table.flags) {
    if (flag.shorthand == shorthand) return &flag;
  }
  return nullptr;
}

const Flag* FindShorthand(const FlagTable& table, char shorthand) {
  return FindShorthand(const_cast<FlagTable&>(table), shorthand);
}

Flag& AddBoolFlag(FlagTable& table, std::string name, char shorthand, std::string usage) {
  Flag flag;
  flag.name = std::move(name);
  if (FindShorthand(table, shorthand) == nullptr) flag.shorthand = shorthand;
  flag.usage = std::move(usage);
  table.flags.push_back(std::move(flag));
  return table.flags.back();
}

void RegisterHelpFlag(Command& command) {
  // Makes repeated calls harmless: a second "help" entry would show twice in the listing, while
  // FindFlag would still return the first.
  if (FindFlag(command.flags, "help") != nullptr) return;
  std::string_view name = Name(command);
  std::string usage = "help for ";
  usage += name.empty() ? std::string_view("this command") : name;
  AddBoolFlag(command.flags, "help", 'h', std::move(usage));
}

bool HelpRequested(const Command& command) {
  const Flag* help = FindFlag(command.flags, "help");
  return help != nullptr && help->value;
}

std::optional<bool> ParseBool(std::string_view text) {
  static constexpr std::array<std::string_view, 6> kTruths{"1", "t", "T", "TRUE", "true", "True"};
  static constexpr std::array<std::string_view, 6> kFalsehoods{"0", "f", "F", "FALSE", "false", "False"};
  // Whole spellings only: "tRUE" and "yes" are in neither list and give nullopt, not false.
  if (std::find(kTruths.begin(), kTruths.end(), text) != kTruths.end()) return true;
  if (std::find(kFalsehoods.begin(), kFalsehoods.end(), text) != kFalsehoods.end()) return false;
  return std::nullopt;
}

Error ParseFlags(FlagTable& table, const std::vector<std::string>& args) {
  // Keeps positionals of an earlier parse out of this one. `args` must therefore not be
  // `table.args` itself.
  table.args.clear();
  auto next = args.begin();
  const auto end = args.end();
  while (next != end) {
    std::string_view arg = *next++;
    // An empty argument and a lone "-" are positional.
    if (arg.size() < 2 || arg[0] != '-') {
      table.args.emplace_back(arg);
      continue;
    }
    if (arg[1] == '-') {
      if (arg.size() == 2) {
        // Counts the positionals before the dash: {"a", "--", "-b"} gives 1, and `table.args` ends
        // as {"a", "-b"}.
        table.argsLenAtDash = static_cast<int>(table.args.size());
        table.args.insert(table.args.end(), next, end);
        return std::nullopt;
      }
      if (Error error = parseLong(table, arg, next, end)) return error;
    } else {
      if (Error error = parseShort(table, arg, next, end)) return error;
    }
  }
  return std::nullopt;
}

std::string FlagDisplayName(const Flag& flag) {
  if (flag.shorthand == 0) return "--" + flag.name;
  std::string text = "-";
  text += flag.shorthand;
  text += ", --";
  text += flag.name;
  return text;
}

bool HasVisibleFlags(const FlagTable& table) {
  return std::any_of(table.flags.begin(), table.flags.end(), [](const Flag& f) { return !f.hidden; });
}

std::string FlagListing(const FlagTable& table) {
  std::vector<const Flag*> visible;
  for (const Flag& flag : table.flags) {
    if (!flag.hidden) visible.push_back(&flag);
  }
  // Sorts pointers, so the table keeps its own order.
  std::sort(visible.begin(), visible.end(), [](const Flag* a, const Flag* b) { return a->name < b->name; });

  std::vector<std::string> lefts;
  std::size_t width = 0;
  for (const Flag* flag : visible) {
    std::string left;
    if (flag->shorthand != 0) {
      left = "  -";
      left += flag->shorthand;
      left += ", --";
    } else {
      // Eight columns, as wide as "  -h, --", so that long names line up with or without a
      // shorthand.
      left = "      --";
    }
    left += flag->name;
    width = std::max(width, left.size());
    lefts.push_back(std::move(left));
  }
  ++width;

  std::string listing;
  for (std::size_t i = 0; i < visible.size(); ++i) {
    listing += lefts[i];
    // Usage starts at column `width` + 2. If "  -h, --help" (12) is the longest left part, `width`
    // is 13 and usage starts at 15, after three spaces.
    listing.append(1 + width - lefts[i].size() + 1, ' ');
    // A line break inside a usage text continues in the usage column.
    for (char c : visible[i]->usage) {
      listing += c;
      if (c == '\n') listing.append(width + 2, ' ');
    }
    listing += '\n';
  }
  return listing;
}

}  // namespace orvo::cmdline
