// The bash script in an interactive bash inside tmux: a line is typed, Tab
// is pressed, and the pane is read back as the user would see it. Each case
// runs with the bash-completion package loaded and without it.
#include <gtest/gtest.h>

#include "tests/e2e/completion_shell.h"

namespace orvo::e2e::completion {
namespace {

using Screen = std::vector<std::string>;

const std::string kBashCompletion = "/usr/share/bash-completion/bash_completion";

// A line typed, Tab pressed `tabs` times, and the screen then.
struct Case {
  std::string line;
  int tabs;
  Screen screen;
};

struct Bash {
  Sandbox sandbox;
  Tmux tmux{"bash"};

  // Starts bash in the sandbox's directory with the script loaded.
  void Start(bool bashCompletion, bool descriptions = true, int columns = 80) {
    std::string script = sandbox.Script("bash", descriptions);
    std::string command =
        "cd " + ShellQuote(sandbox.dir) + " && exec env -i HOME=" + ShellQuote(sandbox.dir) +
        " TERM=screen LANG=C.UTF-8 INPUTRC=/dev/null PATH=" + ShellQuote(sandbox.binDir + ":/usr/bin:/bin") +
        " ORVO_TEST_SCRIPT=" + ShellQuote(script) + " ORVO_TEST_BASH_COMPLETION=" + (bashCompletion ? "1" : "0") +
        " BASH_COMP_DEBUG_FILE=" + ShellQuote(sandbox.Path("debug.log")) + " /bin/bash --noprofile --rcfile " +
        ShellQuote(SourceDir() + "/tests/shells/bashrc") + " -i";
    tmux.Start(columns, command);
    EXPECT_EQ(tmux.WaitFor({"$"}), Screen{"$"});
  }

  // Types `line`, presses Tab `tabs` times and, after a single Tab, types
  // "@" so that the screen shows where the cursor was left.
  Screen Complete(const std::string& line, int tabs, const Screen& expected) {
    tmux.Clear();
    tmux.Type(line);
    tmux.Keys(std::vector<std::string>(static_cast<size_t>(tabs), "Tab"));
    if (tabs == 1) tmux.Type("@");
    return tmux.WaitFor(expected);
  }

  void ExpectScreens(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Complete(c.line, c.tabs, c.screen), c.screen) << c.line;
  }
};

bool ShellsPresent() { return !FindProgram("tmux").empty() && Exists(kBashCompletion); }

class BashCompletion : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (!ShellsPresent()) GTEST_SKIP() << "needs tmux and bash-completion";
  }
};

// Two Tabs list the candidates, each value padded to the widest and its
// description in parentheses; one Tab completes a lone candidate and adds a
// space.
TEST_P(BashCompletion, CompletesCommandsWithDescriptions) {
  Bash bash;
  bash.Start(GetParam());
  bash.ExpectScreens({
      {"orvo ", 2, {"$ orvo", "help  (Help about any command)", "list  (Вывод списка)", "$ orvo"}},
      {"orvo l", 1, {"$ orvo list @"}},
      {"orvo li", 1, {"$ orvo list @"}},
      {"orvo completion ",
       2,
       {"$ orvo completion", "bash        (Generate the autocompletion script for bash)",
        "fish        (Generate the autocompletion script for fish)",
        "powershell  (Generate the autocompletion script for powershell)",
        "zsh         (Generate the autocompletion script for zsh)", "$ orvo completion"}},
      {"orvo completion p", 1, {"$ orvo completion powershell @"}},
      {"orvo help ", 2, {"$ orvo help", "help  (Help about any command)", "list  (Вывод списка)", "$ orvo help"}},
      {"orvo help l", 1, {"$ orvo help list @"}},
      {"orvo -", 2, {"$ orvo -", "--help  (help for orvo)", "-h      (help for orvo)", "$ orvo -"}},
      {"orvo --", 1, {"$ orvo --help @"}},
      {"orvo completion zsh --no", 1, {"$ orvo completion zsh --no-descriptions @"}},
      // Typed in quotes: readline closes the quote.
      {"orvo 'li", 1, {"$ orvo 'list' @"}},
      {"orvo \"he", 1, {"$ orvo \"help\" @"}},
      // Nothing fits and files are not wanted: the line stays as it is.
      {"orvo x", 1, {"$ orvo x@"}},
  });
}

// Descriptions are cut to fit the terminal, with "..." where they were cut.
TEST_P(BashCompletion, CutsDescriptionsToTheTerminal) {
  Bash bash;
  bash.Start(GetParam(), true, 50);
  bash.ExpectScreens({
      {"orvo completion ",
       2,
       {"$ orvo completion", "bash        (Generate the autocompletion scri...)",
        "fish        (Generate the autocompletion scri...)", "powershell  (Generate the autocompletion scri...)",
        "zsh         (Generate the autocompletion scri...)", "$ orvo completion"}},
  });
}

TEST_P(BashCompletion, NoDescriptionsListsBareNames) {
  Bash bash;
  bash.Start(GetParam(), false);
  bash.ExpectScreens({
      {"orvo ", 2, {"$ orvo", "help  list", "$ orvo"}},
      {"orvo l", 1, {"$ orvo list @"}},
  });
}

// `orvo list` takes arguments the program has no candidates for: the shell's
// own file names are offered.
TEST_P(BashCompletion, FallsBackToFileNames) {
  Bash bash;
  WriteFile(bash.sandbox.Path("notes.txt"), "");
  bash.Start(GetParam());
  bash.ExpectScreens({
      {"orvo list no", 1, {"$ orvo list notes.txt @"}},
  });
}

// The program is run as typed, from a directory whose name has a space, and
// every word reaches it as text: the shell syntax in them runs nothing.
TEST_P(BashCompletion, PassesWordsThroughAsText) {
  Bash bash;
  bash.Start(GetParam());
  const std::string program = bash.sandbox.binDir + "/orvo";
  const std::string escaped = EscapeSpaces(program);
  bash.ExpectScreens({
      {escaped + " l", 1, {"$ " + escaped + " list @"}},
  });

  const std::string m = bash.sandbox.dir + "/marker";
  bash.tmux.Clear();
  bash.tmux.Type(escaped + " '$(touch " + m + "1)' \"`touch " + m + "2`\" '; touch " + m + "3' \"\\$(touch " + m +
                 "4)\" x");
  bash.tmux.Keys({"Tab"});
  bash.tmux.Type("@");
  bash.tmux.WaitUntil([](const Screen& screen) { return !screen.empty() && screen.back().back() == '@'; });
  const std::string expected = "[Debug] [Error] unable to find a command for arguments: [$(touch " + m + "1) `touch " +
                               m + "2` ; touch " + m + "3 $(touch " + m + "4)]\n";
  const std::string log = bash.sandbox.DebugLogWith(expected);
  EXPECT_NE(log.find(expected), std::string::npos) << log;
  // The script logs there too.
  EXPECT_NE(log.find("current word: 'x'\n"), std::string::npos) << log;
  for (const char* n : {"1", "2", "3", "4"}) EXPECT_FALSE(Exists(m + n)) << m + n;
}

// Whatever the debug log names, Tab completes at once and prints nothing of
// its own onto the command line.
TEST_P(BashCompletion, StaysSilentWhenTheLogCannotBeWritten) {
  Bash bash;
  bash.Start(GetParam());
  for (const UnwritableLog& log : UnwritableLogs(bash.sandbox)) {
    bash.tmux.Clear();
    bash.tmux.Type("export BASH_COMP_DEBUG_FILE=" + ShellQuote(log.path));
    bash.tmux.Keys({"Enter"});
    Screen listed = {"$ orvo", "help  (Help about any command)", "list  (Вывод списка)", "$ orvo"};
    EXPECT_EQ(bash.Complete("orvo ", 2, listed), listed) << log.what;
    EXPECT_EQ(bash.Complete("orvo l", 1, {"$ orvo list @"}), Screen{"$ orvo list @"}) << log.what;
  }
}

INSTANTIATE_TEST_SUITE_P(WithAndWithoutBashCompletion, BashCompletion, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                           return info.param ? "WithBashCompletion" : "Alone";
                         });

}  // namespace
}  // namespace orvo::e2e::completion
