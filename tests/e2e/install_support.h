// Shared by the install and package tests: where the build is, the tools it
// was configured with, and completing a word in a real shell against an
// installed completion file.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_orvo.h"
#include "tests/support/tools.h"

namespace orvo::e2e::install {

namespace fs = std::filesystem;

// The orvo binary sits at the top of its build directory.
inline fs::path BuildDir() { return fs::path(ORVO_BINARY).parent_path(); }

// A value from the build's CMakeCache.txt ("" when missing), so that the
// tests use the very cmake and cpack that configured the build.
inline std::string CacheValue(const std::string& key) {
  std::ifstream cache(BuildDir() / "CMakeCache.txt");
  std::string line;
  while (std::getline(cache, line)) {
    if (line.rfind(key + ":", 0) != 0) continue;
    size_t eq = line.find('=');
    if (eq != std::string::npos) return line.substr(eq + 1);
  }
  return "";
}

// Runs a tool with a small environment: PATH and what is given.
inline RunResult Tool(const std::string& program, std::vector<std::string> args,
                      std::vector<std::pair<std::string, std::string>> env = {}) {
  RunOptions options;
  options.program = program;
  options.args = std::move(args);
  options.env = std::move(env);
  options.env.emplace_back("PATH", "/usr/local/bin:/usr/bin:/bin");
  options.timeoutSeconds = 600;  // cmake and cpack: seconds of work, far more on a loaded machine
  return RunProcess(options);
}

// Asks the bash completion of an installed tree to complete `words` (the last
// one being the word under the cursor) and returns COMPREPLY, one entry a
// line. `bin` goes first on PATH, as it would for a user of that tree. With
// `loader`, the bash-completion package finds the script on its own through
// XDG_DATA_DIRS; otherwise the script is sourced directly.
inline RunResult BashComplete(const fs::path& bin, const fs::path& share, const std::vector<std::string>& words,
                              bool loader) {
  std::string line;
  std::string array;
  for (const std::string& w : words) {
    line += (line.empty() ? "" : " ") + w;
    array += " '" + w + "'";
  }
  // clang-format off
  std::string script =
      (loader ? "source /usr/share/bash-completion/bash_completion && _completion_loader orvo\n"
              : "source '" + (share / "bash-completion/completions/orvo").string() + "'\n") +
      "registered=$(complete -p orvo) || exit 3\n"
      "fn=${registered##*-F }; fn=${fn%% *}\n"
      "COMP_WORDS=(" + array + ")\n"
      "COMP_CWORD=" + std::to_string(words.size() - 1) + "\n"
      "COMP_LINE='" + line + "'\n"
      "COMP_POINT=${#COMP_LINE}\n"
      "\"$fn\" orvo \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
      "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  // clang-format on
  RunOptions options;
  options.program = "/bin/bash";
  options.args = {"--norc", "--noprofile", "-c", script};
  options.env = {
      {"PATH", bin.string() + ":/usr/bin:/bin"}, {"XDG_DATA_DIRS", share.string()}, {"HOME", "/nonexistent"}};
  return RunProcess(options);
}

}  // namespace orvo::e2e::install
