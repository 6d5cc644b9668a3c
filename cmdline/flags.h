#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.h"

namespace orvo::cmdline {

// Pointers stay valid until the next flag is added to the table.
Flag* FindFlag(FlagTable& table, std::string_view name);
const Flag* FindFlag(const FlagTable& table, std::string_view name);
Flag* FindShorthand(FlagTable& table, char shorthand);
const Flag* FindShorthand(const FlagTable& table, char shorthand);

// Adds a boolean flag. A shorthand already taken is dropped rather than
// shadowing the flag that owns it.
Flag& AddBoolFlag(FlagTable& table, std::string name, char shorthand, std::string usage);

// Registers -h/--help ("help for <name>") unless the table has a "help" flag.
void RegisterHelpFlag(Command& command);
// True when the help flag is registered and set.
bool HelpRequested(const Command& command);

// "1", "t", "T", "TRUE", "true", "True" and the false counterparts; anything
// else is no boolean.
std::optional<bool> ParseBool(std::string_view text);

// Parses `args` against the table: sets the flags given and leaves the
// positional arguments in `table.args`. Stops at the first failure; flags set
// before it keep their values.
Error ParseFlags(FlagTable& table, const std::vector<std::string>& args);

// "-h, --help" or "--no-descriptions", as error messages name a flag.
std::string FlagDisplayName(const Flag& flag);

bool HasVisibleFlags(const FlagTable& table);
// The aligned listing of the visible flags in name order, one line each.
std::string FlagListing(const FlagTable& table);

}  // namespace orvo::cmdline
