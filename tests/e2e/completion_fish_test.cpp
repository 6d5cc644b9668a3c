// The fish script in a real fish: each line is completed with `complete -C`,
// which prints what the shell would offer, one candidate a line with a tab
// before its description.
#include <gtest/gtest.h>

#include "tests/e2e/completion_shell.h"

namespace orvo::e2e::completion {
namespace {

class FishCompletion : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindProgram("fish").empty()) GTEST_SKIP() << "needs fish";
  }

  // Completes each line in a fish started in the sandbox's directory and
  // returns the answers, each followed by "--\n".
  // `debugLog` is the debug file, by default one in the sandbox.
  RunResult Complete(const std::vector<std::string>& lines, bool descriptions = true, std::string debugLog = "") {
    std::string script = sandbox.Script("fish", descriptions);
    RunOptions options;
    options.program = "/bin/sh";
    options.args = {"-c",
                    "cd \"$1\" && shift && exec \"$@\"",
                    "sh",
                    sandbox.dir,
                    FindProgram("fish"),
                    "--no-config",
                    SourceDir() + "/tests/shells/fish_complete.fish"};
    options.args.insert(options.args.end(), lines.begin(), lines.end());
    options.env = {{"HOME", sandbox.dir},
                   {"PATH", sandbox.binDir + ":/usr/bin:/bin"},
                   {"LANG", "C.UTF-8"},
                   {"ORVO_TEST_SCRIPT", script},
                   {"BASH_COMP_DEBUG_FILE", debugLog.empty() ? sandbox.Path("debug.log") : debugLog}};
    options.timeoutSeconds = 120;
    return RunProcess(options);
  }

  Sandbox sandbox;
};

// A tab (\t) separates each value from its description.
TEST_F(FishCompletion, CompletesCommandsWithDescriptions) {
  RunResult result = Complete({"orvo ", "orvo l", "orvo completion ", "orvo help ", "orvo help l", "orvo -",
                               "orvo completion zsh --no", "orvo 'li", "orvo x"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out,
            "help\tHelp about any command\n"
            "list\tВывод списка\n"
            "--\n"
            "list\tВывод списка\n"
            "--\n"
            "bash\tGenerate the autocompletion script for bash\n"
            "fish\tGenerate the autocompletion script for fish\n"
            "powershell\tGenerate the autocompletion script for powershell\n"
            "zsh\tGenerate the autocompletion script for zsh\n"
            "--\n"
            "help\tHelp about any command\n"
            "list\tВывод списка\n"
            "--\n"
            "list\tВывод списка\n"
            "--\n"
            "-h\thelp for orvo\n"
            "--help\thelp for orvo\n"
            "--\n"
            "--no-descriptions\tdisable completion descriptions\n"
            "--\n"
            "list\tВывод списка\n"
            "--\n"
            "--\n");
}

// fish reports a redirection that fails on its own standard error, which is
// the command line; and opening a pipe waits for a reader.
TEST_F(FishCompletion, StaysSilentWhenTheLogCannotBeWritten) {
  for (const UnwritableLog& log : UnwritableLogs(sandbox)) {
    RunResult result = Complete({"orvo ", "orvo x"}, true, log.path);
    EXPECT_FALSE(result.timedOut) << log.what;
    EXPECT_EQ(result.status, 0) << log.what;
    EXPECT_EQ(result.err, "") << log.what;
    EXPECT_EQ(result.out, "help\tHelp about any command\nlist\tВывод списка\n--\n--\n") << log.what;
  }
}

TEST_F(FishCompletion, NoDescriptionsGivesBareNames) {
  RunResult result = Complete({"orvo ", "orvo completion "}, false);
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "help\nlist\n--\nbash\nfish\npowershell\nzsh\n--\n");
}

TEST_F(FishCompletion, FallsBackToFileNames) {
  WriteFile(sandbox.Path("notes.txt"), "");
  RunResult result = Complete({"orvo list no"});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "notes.txt\n--\n");
}

// The program is run as typed, from a directory whose name has a space, and
// every word reaches it as text: the shell syntax in them runs nothing.
TEST_F(FishCompletion, PassesWordsThroughAsText) {
  const std::string m = sandbox.dir + "/marker";
  RunResult result = Complete({
      "'" + sandbox.binDir + "/orvo' l",
      "orvo '$(touch " + m + "1)' \"(touch " + m + "2)\" '; touch " + m + "3' \\$(touch " + m + "4) x",
  });
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "list\tВывод списка\n--\n--\n");
  EXPECT_NE(ReadFile(sandbox.Path("debug.log"))
                .find("[Debug] [Error] unable to find a command for arguments: [$(touch " + m + "1) (touch " + m +
                      "2) ; touch " + m + "3 $(touch " + m + "4)]\n"),
            std::string::npos)
      << ReadFile(sandbox.Path("debug.log"));
  EXPECT_NE(ReadFile(sandbox.Path("debug.log")).find("current word: 'x'\n"), std::string::npos);
  for (const char* n : {"1", "2", "3", "4"}) EXPECT_FALSE(Exists(m + n)) << m + n;
}

}  // namespace
}  // namespace orvo::e2e::completion
