#pragma once

// What the shell tests share: a sandbox directory that holds the program in a
// directory whose name has a space, and the generated scripts. The shells run
// in a tmux pane (tests/support/tmux.h).

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_orvo.h"
#include "tests/support/tmux.h"
#include "tests/support/tools.h"

namespace orvo::e2e::completion {

inline RunResult RunProgram(std::vector<std::string> args, std::string program,
                            std::vector<std::pair<std::string, std::string>> env = {}) {
  RunOptions options;
  options.program = std::move(program);
  options.args = std::move(args);
  options.env = std::move(env);
  if (options.env.empty()) options.env = {{"PATH", "/usr/bin:/bin"}};
  return RunProcess(options);
}

// A directory of its own for one test: "<dir>/bin dir/orvo" is a link to
// the program, and "<dir>/<shell>.script" and "<dir>/<shell>-nodesc.script"
// hold what `orvo completion <shell>` writes, without and with
// --no-descriptions.
struct Sandbox {
  ScratchDir scratch{"orvo-shell"};
  std::string dir = scratch.path.string();
  std::string binDir = dir + "/bin dir";
  std::string program = binDir + "/orvo";

  Sandbox() {
    ::mkdir(binDir.c_str(), 0755);
    if (::symlink(ORVO_BINARY, program.c_str()) != 0) ADD_FAILURE() << "symlink";
  }

  // Writes the script for `shell` and returns its path.
  std::string Script(const std::string& shell, bool descriptions = true) {
    std::vector<std::string> args = {"completion", shell};
    if (!descriptions) args.push_back("--no-descriptions");
    RunResult result = RunProgram(args, program);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    std::string path = dir + "/" + shell + (descriptions ? "" : "-nodesc") + ".script";
    WriteFile(path, result.out);
    return path;
  }

  std::string Path(const std::string& name) const { return dir + "/" + name; }

  // A ZDOTDIR holding the tests' .zshrc, and its path.
  std::string ZshDotDir() {
    std::string zdotdir = Path("zdotdir");
    ::mkdir(zdotdir.c_str(), 0755);
    WriteFile(zdotdir + "/.zshrc", ReadFile(SourceDir() + "/tests/shells/zshrc"));
    return zdotdir;
  }

  // The debug log once it holds `text`, or as it is after a minute: the
  // shell writes it after the keys were sent.
  std::string DebugLogWith(const std::string& text) const {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    std::string log;
    while ((log = ReadFile(Path("debug.log"))).find(text) == std::string::npos &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(30));
    }
    return log;
  }
};

// Debug logs that cannot take a line, each a way a user may name one by
// mistake. Completion must go on with any of them, at once and without a word
// on the command line.
struct UnwritableLog {
  std::string what;
  std::string path;
};

inline std::vector<UnwritableLog> UnwritableLogs(const Sandbox& sandbox) {
  std::string fifo = sandbox.Path("nobody-reads");
  if (!Exists(fifo) && ::mkfifo(fifo.c_str(), 0644) != 0) ADD_FAILURE() << "mkfifo " << fifo;
  return {
      {"a directory", sandbox.dir},
      {"a file in a missing directory", sandbox.Path("missing/debug.log")},
      {"a device that takes nothing", "/dev/full"},
      {"a named pipe that nobody reads", fifo},
  };
}

// Single quotes for /bin/sh; the sandbox paths hold none.
inline std::string ShellQuote(const std::string& text) { return "'" + text + "'"; }

// A path as typed at a prompt: a backslash before each space.
inline std::string EscapeSpaces(const std::string& path) {
  std::string escaped;
  for (char c : path) {
    if (c == ' ') escaped += '\\';
    escaped += c;
  }
  return escaped;
}

}  // namespace orvo::e2e::completion
