#pragma once

#include <string_view>

namespace orvo::cmdline {

// The fixed text of each shell's completion script, kept in
// cmdline/scripts/ as a file of that shell's language and built into the
// program as it stands. Placeholders are words that each shell reads as an
// ordinary name, so that the files parse and lint as they are; the script
// writer fills them in:
//   TPL_NAME      the program name as it may appear in a comment
//   TPL_QNAME     the program name quoted as one word of that shell
//   TPL_FN        the program name as part of a function or variable name
//   TPL_ZFN       the same for zsh, which takes more characters there
//   TPL_REQUEST   __complete, or __completeNoDesc without descriptions
//   TPL_MARKER    the prefix of an active-help line
//   TPL_ACTIVE_HELP_VAR   the variable that turns active help off
// The directive bits are written as the numbers they are: they are fixed by
// the protocol between the program and its scripts, not by the program.

// Readline hands the words as typed, quotes and all, so the script takes the
// quoting off itself rather than evaluate anything the user typed.
std::string_view BashTemplate();
// Candidates go through _describe so that zsh's own matching and menus apply.
std::string_view ZshTemplate();
// fish calls both completion entries; the answer is cached per line so the
// program runs once.
std::string_view FishTemplate();
// The program is called with `&` and an argument array: no text from the
// command line is ever handed to Invoke-Expression.
std::string_view PowerShellTemplate();

}  // namespace orvo::cmdline
