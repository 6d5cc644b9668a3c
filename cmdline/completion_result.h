#pragma once

#include <string>
#include <vector>

namespace orvo::cmdline {

// Bits of the completion directive, as the shell scripts read them.
inline constexpr int kDirectiveError = 1;
inline constexpr int kDirectiveNoSpace = 2;
inline constexpr int kDirectiveNoFileComp = 4;
inline constexpr int kDirectiveFilterFileExt = 8;
inline constexpr int kDirectiveFilterDirs = 16;
inline constexpr int kDirectiveKeepOrder = 32;

// Candidates and the directive bits that tell a shell script how to use them.
struct CompletionResult {
  std::vector<std::string> candidates;  // "value" or "value\tdescription"
  int directive = 0;
};

}  // namespace orvo::cmdline
