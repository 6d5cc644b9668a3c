#pragma once

#include <string_view>

namespace orvo::cmdline {

// The fixed text of each shell's completion script. Placeholders between "@"
// signs are filled in by CompletionScript:
//   @NAME@     the program name as it may appear in a comment
//   @QNAME@    the program name quoted as one word of that shell
//   @FN@       the program name as part of a function or variable name
//   @ZFN@      the same for zsh, which takes more characters there
//   @REQUEST@  __complete, or __completeNoDesc without descriptions
//   @ERR@ @NOSPACE@ @NOFILE@ @FILEEXT@ @DIRS@ @KEEP@   the directive bits
//   @MARKER@   the prefix of an active-help line
//   @ACTIVE_HELP_VAR@   the variable that turns active help off
std::string_view BashTemplate();
std::string_view ZshTemplate();
std::string_view FishTemplate();
std::string_view PowerShellTemplate();

}  // namespace orvo::cmdline
