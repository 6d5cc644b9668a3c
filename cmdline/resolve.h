#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "cmdline/command.h"

namespace orvo::cmdline {

struct Resolution {
  Command* command = nullptr;     // where resolution ended; set on failure too
  std::vector<std::string> args;  // that command's remaining arguments
  std::string calledAs;           // the word that selected `command`; "" for the root
  Error error;
};

// Walks from `root` down the words of `args`, removing each word that selects
// a child; applies the default argument rule where it stops. Reads the tree
// and changes nothing in it, so that it may be asked any number of times.
Resolution Resolve(Command& root, std::vector<std::string> args);

// The words of `args` that could name commands: flags, the values that
// unknown flags may consume, "-" and empty arguments are passed over; "--"
// ends the scan.
std::vector<std::string> Words(const std::vector<std::string>& args, const FlagTable& flags);
// Index of the first word, if any: the same scan, stopped early.
std::optional<std::size_t> FirstWordIndex(const std::vector<std::string>& args, const FlagTable& flags);

// `args` without the first argument that equals `word` and is not a flag or
// a flag's value; unchanged when there is none before "--".
std::vector<std::string> RemoveWord(std::vector<std::string> args, std::string_view word, const FlagTable& flags);

// The "\n\nDid you mean this?\n\t<name>\n..." block for a mistyped word, or
// "" when no available child comes close. A suggestion distance of 0 or
// less means the default, 2.
std::string Suggestions(const Command& command, std::string_view typed);

// Levenshtein distance over bytes: insertion, deletion and substitution cost 1.
std::size_t EditDistance(std::string_view a, std::string_view b);

}  // namespace orvo::cmdline
