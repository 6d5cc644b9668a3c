// `orvo completion <shell>` as a process: the script it writes calls the
// program back with the right request, and each shell parses it.
#include <gtest/gtest.h>

#include "tests/e2e/completion_shell.h"

namespace orvo::e2e::completion {
namespace {

// The generated scripts are tested from two sides. One test searches the program's output for the
// exact callback line, which needs no shell installed; the other saves each script in a Sandbox
// and passes its path to the shell's own syntax check. The search is a plain substring match, so a
// change of quoting or spacing in the callback fails the first test.
bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(CompletionScripts, CallBackTheRequestCommand) {
  struct Case {
    std::vector<std::string> args;
    // Ends in a newline, so nothing may follow the call on its line; the start is not anchored, so
    // indentation is free.
    std::string call;
  };
  const std::vector<Case> cases = {
      {{"completion", "zsh"}, "out=$(\"$program\" __complete \"${args[@]}\" \"$word\" 2>/dev/null)\n"},
      {{"completion", "zsh", "--no-descriptions"},
       "out=$(\"$program\" __completeNoDesc \"${args[@]}\" \"$word\" 2>/dev/null)\n"},
      {{"completion", "bash"}, "out=$(\"$program\" __complete ${args[@]+\"${args[@]}\"} \"$word\" 2>/dev/null)\n"},
      {{"completion", "bash", "--no-descriptions"},
       "out=$(\"$program\" __completeNoDesc ${args[@]+\"${args[@]}\"} \"$word\" 2>/dev/null)\n"},
      {{"completion", "fish"}, "set -l answer ($program __complete $tokens[2..-1] \"$current\" 2>/dev/null)\n"},
      {{"completion", "fish", "--no-descriptions"},
       "set -l answer ($program __completeNoDesc $tokens[2..-1] \"$current\" 2>/dev/null)\n"},
      {{"completion", "powershell"}, "$answer = @(& $program __complete @arguments $last 2>$null)\n"},
      {{"completion", "powershell", "--no-descriptions"},
       "$answer = @(& $program __completeNoDesc @arguments $last 2>$null)\n"},
  };
  for (const Case& c : cases) {
    RunResult result = RunOrvo(c.args);
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "");
    EXPECT_TRUE(contains(result.out, c.call)) << ::testing::PrintToString(c.args);
    // The spaces on both sides matter: without the trailing one, " __complete" would also match
    // inside " __completeNoDesc" and fail the no-descriptions cases.
    std::string other = contains(c.call, "NoDesc") ? " __complete " : " __completeNoDesc ";
    EXPECT_FALSE(contains(result.out, other)) << ::testing::PrintToString(c.args);
  }
}

// Each shell reads its script without running it.
TEST(CompletionScripts, ParseInTheirShells) {
  struct Case {
    std::string shell;
    std::string program;
    std::vector<std::string> check;
  };
  const std::vector<Case> cases = {
      {"bash", "/bin/bash", {"-n"}},
      {"zsh", FindProgram("zsh"), {"-n"}},
      {"fish", FindProgram("fish"), {"--no-execute"}},
  };
  Sandbox sandbox;
  for (const Case& c : cases) {
    // An empty path means the shell was not found; only its row is skipped.
    if (c.program.empty()) continue;
    for (bool descriptions : {true, false}) {
      std::vector<std::string> args = c.check;
      // The path goes after the option, as in "-n <dir>/bash-nodesc.script".
      args.push_back(sandbox.Script(c.shell, descriptions));
      // HOME is the sandbox, which keeps the user's own startup files there out of the check.
      RunResult result = RunProgram(args, c.program, {{"PATH", "/usr/bin:/bin"}, {"HOME", sandbox.dir}});
      EXPECT_EQ(result.status, 0) << c.shell << ": " << result.err;
      EXPECT_EQ(result.err, "") << c.shell;
    }
  }
}

}  // namespace
}  // namespace orvo::e2e::completion
