#pragma once

#include <string>
#include <string_view>

namespace orvo::cmdline {

// The completion script for `shell` ("bash", "zsh", "fish" or "powershell"),
// for a program called `programName`, built wholly in memory; "" for any
// other shell.
std::string CompletionScript(std::string_view shell, std::string_view programName, bool descriptions);

}  // namespace orvo::cmdline
