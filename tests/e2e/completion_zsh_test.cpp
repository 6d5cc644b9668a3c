// The zsh script in an interactive zsh (compinit loaded) inside tmux: a line
// is typed, Tab is pressed, and the pane is read back.
#include <gtest/gtest.h>

#include "tests/e2e/completion_shell.h"

namespace orvo::e2e::completion {
namespace {

using Screen = std::vector<std::string>;

// A line typed, Tab pressed, "@" typed after it with `mark`, and the screen
// then.
struct Case {
  std::string line;
  bool mark;
  Screen screen;
};

struct Zsh {
  Sandbox sandbox;
  Tmux tmux{"zsh"};

  // With `fromFpath` the script is installed as "_orvo" in a directory of
  // $fpath rather than sourced.
  void Start(bool descriptions = true, bool fromFpath = false) {
    std::string script = sandbox.Script("zsh", descriptions);
    std::string functions = sandbox.Path("functions");
    if (fromFpath) {
      ::mkdir(functions.c_str(), 0755);
      WriteFile(functions + "/_orvo", ReadFile(script));
    }
    std::string zdotdir = sandbox.ZshDotDir();
    std::string command =
        "cd " + ShellQuote(sandbox.dir) + " && exec env -i HOME=" + ShellQuote(sandbox.dir) +
        " ZDOTDIR=" + ShellQuote(zdotdir) +
        " TERM=screen LANG=C.UTF-8 PATH=" + ShellQuote(sandbox.binDir + ":/usr/bin:/bin") +
        " ORVO_TEST_SCRIPT=" + ShellQuote(script) + (fromFpath ? " ORVO_TEST_FPATH=" + ShellQuote(functions) : "") +
        " BASH_COMP_DEBUG_FILE=" + ShellQuote(sandbox.Path("debug.log")) + " " + FindProgram("zsh") + " -i";
    tmux.Start(80, command);
    EXPECT_EQ(tmux.WaitFor({"$"}), Screen{"$"});
  }

  // Types `line` and presses Tab; with `mark`, types "@" after it so that
  // the screen shows where the cursor was left.
  Screen Complete(const std::string& line, bool mark, const Screen& expected) {
    tmux.Clear();
    tmux.Type(line);
    tmux.Keys({"Tab"});
    if (mark) tmux.Type("@");
    return tmux.WaitFor(expected);
  }

  void ExpectScreens(const std::vector<Case>& cases) {
    for (const Case& c : cases) EXPECT_EQ(Complete(c.line, c.mark, c.screen), c.screen) << c.line;
  }
};

class ZshCompletion : public ::testing::Test {
 protected:
  void SetUp() override {
    if (FindProgram("tmux").empty() || FindProgram("zsh").empty()) GTEST_SKIP() << "needs tmux and zsh";
  }
};

// One Tab lists several candidates below the line, "--" before each
// description; a lone candidate is inserted with a space after it.
TEST_F(ZshCompletion, CompletesCommandsWithDescriptions) {
  Zsh zsh;
  zsh.Start();
  zsh.ExpectScreens({
      {"orvo ", false, {"$ orvo", "help  -- Help about any command", "list  -- Вывод списка"}},
      {"orvo l", true, {"$ orvo list @"}},
      {"orvo completion ",
       false,
       {"$ orvo completion", "bash        -- Generate the autocompletion script for bash",
        "fish        -- Generate the autocompletion script for fish",
        "powershell  -- Generate the autocompletion script for powershell",
        "zsh         -- Generate the autocompletion script for zsh"}},
      {"orvo completion f", true, {"$ orvo completion fish @"}},
      {"orvo help ", false, {"$ orvo help", "help  -- Help about any command", "list  -- Вывод списка"}},
      {"orvo help l", true, {"$ orvo help list @"}},
      // zsh puts flags with the same description on one line.
      {"orvo -", false, {"$ orvo -", "--help  -h  -- help for orvo"}},
      {"orvo --", true, {"$ orvo --help @"}},
      {"orvo completion bash --no", true, {"$ orvo completion bash --no-descriptions @"}},
      {"orvo 'li", true, {"$ orvo 'list' @"}},
      {"orvo x", true, {"$ orvo x@"}},
  });
}

TEST_F(ZshCompletion, NoDescriptionsListsBareNames) {
  Zsh zsh;
  zsh.Start(false);
  zsh.ExpectScreens({
      {"orvo ", false, {"$ orvo", "help  list"}},
      {"orvo l", true, {"$ orvo list @"}},
  });
}

TEST_F(ZshCompletion, WorksInstalledInFpath) {
  Zsh zsh;
  zsh.Start(true, true);
  zsh.ExpectScreens({
      {"orvo ", false, {"$ orvo", "help  -- Help about any command", "list  -- Вывод списка"}},
      {"orvo l", true, {"$ orvo list @"}},
  });
}

TEST_F(ZshCompletion, FallsBackToFileNames) {
  Zsh zsh;
  WriteFile(zsh.sandbox.Path("notes.txt"), "");
  zsh.Start();
  zsh.ExpectScreens({
      {"orvo list no", true, {"$ orvo list notes.txt @"}},
  });
}

// Whatever the debug log names, Tab completes at once and prints nothing of
// its own onto the command line.
TEST_F(ZshCompletion, StaysSilentWhenTheLogCannotBeWritten) {
  Zsh zsh;
  zsh.Start();
  for (const UnwritableLog& log : UnwritableLogs(zsh.sandbox)) {
    zsh.tmux.Clear();
    zsh.tmux.Type("export BASH_COMP_DEBUG_FILE=" + ShellQuote(log.path));
    zsh.tmux.Keys({"Enter"});
    Screen listed = {"$ orvo", "help  -- Help about any command", "list  -- Вывод списка"};
    EXPECT_EQ(zsh.Complete("orvo ", false, listed), listed) << log.what;
    EXPECT_EQ(zsh.Complete("orvo l", true, {"$ orvo list @"}), Screen{"$ orvo list @"}) << log.what;
  }
}

// The program is run as typed, from a directory whose name has a space, and
// every word reaches it as text: the shell syntax in them runs nothing.
TEST_F(ZshCompletion, PassesWordsThroughAsText) {
  Zsh zsh;
  zsh.Start();
  const std::string escaped = EscapeSpaces(zsh.sandbox.binDir + "/orvo");
  zsh.ExpectScreens({
      {escaped + " l", true, {"$ " + escaped + " list @"}},
  });

  const std::string m = zsh.sandbox.dir + "/marker";
  zsh.tmux.Clear();
  zsh.tmux.Type("orvo '$(touch " + m + "1)' \"`touch " + m + "2`\" '; touch " + m + "3' \\$(touch " + m + "4) x");
  zsh.tmux.Keys({"Tab"});
  zsh.tmux.Type("@");
  const std::string expected = "[Debug] [Error] unable to find a command for arguments: [$(touch " + m + "1) `touch " +
                               m + "2` ; touch " + m + "3 $(touch " + m + "4)]\n";
  const std::string log = zsh.sandbox.DebugLogWith(expected);
  EXPECT_NE(log.find(expected), std::string::npos) << log;
  // The script logs there too.
  EXPECT_NE(log.find("current word: 'x'\n"), std::string::npos) << log;
  for (const char* n : {"1", "2", "3", "4"}) EXPECT_FALSE(Exists(m + n)) << m + n;
}

}  // namespace
}  // namespace orvo::e2e::completion
