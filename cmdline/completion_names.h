#pragma once

#include <string>
#include <string_view>

namespace orvo::cmdline {

// Environment variables that tune shell completion are named after the
// program: "orvo" and "ACTIVE_HELP" give ORVO_ACTIVE_HELP. Every character
// outside A-Z, 0-9 and "_" (after upper-casing) becomes one "_", so any
// program name yields a name a shell can export.
std::string CompletionVariable(std::string_view program, std::string_view suffix);

// The same setting under a fixed prefix, read when the program's own variable
// is empty or unset, so that one export tunes every program built on this
// command line: CMDLINE_COMPLETION_DESCRIPTIONS, CMDLINE_ACTIVE_HELP.
std::string FallbackCompletionVariable(std::string_view suffix);

inline constexpr std::string_view kDescriptionsSuffix = "COMPLETION_DESCRIPTIONS";
inline constexpr std::string_view kActiveHelpSuffix = "ACTIVE_HELP";

// Candidates that carry a message for the user rather than a value.
inline constexpr std::string_view kActiveHelpMarker = "_activeHelp_ ";

// The program name as part of a shell function name: "-" and ":" (which fish
// and PowerShell do not take there) and anything else outside [A-Za-z0-9_]
// become "_".
std::string FunctionNamePart(std::string_view program);

}  // namespace orvo::cmdline
