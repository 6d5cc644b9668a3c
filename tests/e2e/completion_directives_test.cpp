// What the scripts do with each directive bit, active-help lines, flag
// values and a missing directive. The program only ever answers with 0 or
// 4, so a stand-in (tests/shells/fake_program.sh) gives the other answers,
// picked by the word being completed.
#include <gtest/gtest.h>

#include "tests/e2e/completion_shell.h"

namespace orvo::e2e::completion {
namespace {

using Screen = std::vector<std::string>;

// The sandbox with the stand-in as "<dir>/fake dir/orvo" and files for the
// file and directory answers.
struct FakeSandbox : Sandbox {
  std::string fake;

  FakeSandbox() {
    std::string fakeDir = dir + "/fake dir";
    ::mkdir(fakeDir.c_str(), 0755);
    fake = fakeDir + "/orvo";
    std::string target = SourceDir() + "/tests/shells/fake_program.sh";
    if (::symlink(target.c_str(), fake.c_str()) != 0) ADD_FAILURE() << "symlink";
    for (const char* d : {"ext-dir", "d-one", "d-two", "sub", "sub/in-x", "in-top"}) {
      ::mkdir(Path(d).c_str(), 0755);
    }
    for (const char* f :
         {"ext-a.txt", "ext-b.json", "d-file", "sub/in-file", "noans-file", "two.txt", "two.json", "two.c"}) {
      WriteFile(Path(f), "");
    }
  }
};

TEST(CompletionDirectives, Fish) {
  std::string fish = FindProgram("fish");
  if (fish.empty()) GTEST_SKIP() << "needs fish";
  FakeSandbox sandbox;
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"err", ""},  // error: nothing
      {"nosp", "nospace-value\n"},
      {"ext", "ext-a.txt\next-dir/\n"},  // files with the extension, and directories
      {"two", "two.json\ntwo.txt\n"},
      {"d", "d-one/\tDirectory\nd-two/\tDirectory\n"},  // directories only
      {"in", "in-x/\tDirectory\n"},                     // directories inside "sub"
      {"k", "kz\nka\nkm\n"},                            // in the order given
      {"ah", "ah-value\ta value\n"},                    // the active-help line is no candidate
      {"--flag=v", "--flag=value1\n--flag=value2\n"},   // values come back behind the flag
      {"noans", "noans-file\n"},                        // no directive: file names
  };
  std::vector<std::string> args = {"-c",
                                   "cd \"$1\" && shift && exec \"$@\"",
                                   "sh",
                                   sandbox.dir,
                                   fish,
                                   "--no-config",
                                   SourceDir() + "/tests/shells/fish_complete.fish"};
  std::string expected;
  for (const auto& [word, answer] : cases) {
    args.push_back("'" + sandbox.fake + "' " + word);
    expected += answer + "--\n";
  }
  RunResult result = RunProgram(args, "/bin/sh",
                                {{"HOME", sandbox.dir},
                                 {"PATH", "/usr/bin:/bin"},
                                 {"LANG", "C.UTF-8"},
                                 {"ORVO_TEST_SCRIPT", sandbox.Script("fish")}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.err, "");
  EXPECT_EQ(result.out, expected);
}

struct ShellCase {
  std::string word;
  int tabs;
  Screen screen;
  bool mark = true;  // "@" typed after the Tabs shows where the cursor stayed
};

void expectScreens(Tmux& tmux, const std::string& fake, const std::vector<ShellCase>& cases) {
  for (const ShellCase& c : cases) {
    tmux.Clear();
    tmux.Type(fake + " " + c.word);
    tmux.Keys(std::vector<std::string>(static_cast<size_t>(c.tabs), "Tab"));
    if (c.mark) tmux.Type("@");
    EXPECT_EQ(tmux.WaitFor(c.screen), c.screen) << c.word;
  }
}

TEST(CompletionDirectives, Bash) {
  if (FindProgram("tmux").empty()) GTEST_SKIP() << "needs tmux";
  FakeSandbox sandbox;
  Tmux tmux("bash-directives");
  std::string command = "cd " + ShellQuote(sandbox.dir) + " && exec env -i HOME=" + ShellQuote(sandbox.dir) +
                        " TERM=screen LANG=C.UTF-8 INPUTRC=/dev/null PATH=/usr/bin:/bin ORVO_TEST_SCRIPT=" +
                        ShellQuote(sandbox.Script("bash")) + " /bin/bash --noprofile --rcfile " +
                        ShellQuote(SourceDir() + "/tests/shells/bashrc") + " -i";
  tmux.Start(80, command);
  ASSERT_EQ(tmux.WaitFor({"$"}), Screen{"$"});
  const std::string f = EscapeSpaces(sandbox.fake);
  const std::string p = "$ " + f + " ";
  const std::vector<ShellCase> cases = {
      {"err", 1, {p + "err@"}},             // nothing, not even files
      {"nosp", 1, {p + "nospace-value@"}},  // no space after it
      {"ext-", 2, {p + "ext-", "ext-a.txt  ext-dir/", p + "ext-"}, false},
      {"ext-a", 1, {p + "ext-a.txt @"}},
      {"two.", 2, {p + "two.", "two.json  two.txt", p + "two."}, false},
      {"d-", 2, {p + "d-", "d-one/ d-two/", p + "d-"}, false},
      {"in", 1, {p + "in-x/@"}},                          // inside "sub"
      {"k", 2, {p + "k", "kz  ka  km", p + "k"}, false},  // in the order given
      {"--flag=v", 1, {p + "--flag=value@"}},
      {"--flag=value", 2, {p + "--flag=value", "value1  value2", p + "--flag=value"}, false},
      {"ah", 1, {p + "ah-value @"}},  // the active-help line is no candidate
      {"noans", 1, {p + "noans-file @"}},
  };
  expectScreens(tmux, f, cases);
}

TEST(CompletionDirectives, Zsh) {
  if (FindProgram("tmux").empty() || FindProgram("zsh").empty()) GTEST_SKIP() << "needs tmux and zsh";
  FakeSandbox sandbox;
  Tmux tmux("zsh-directives");
  std::string zdotdir = sandbox.ZshDotDir();
  std::string command =
      "cd " + ShellQuote(sandbox.dir) + " && exec env -i HOME=" + ShellQuote(sandbox.dir) +
      " ZDOTDIR=" + ShellQuote(zdotdir) +
      " TERM=screen LANG=C.UTF-8 PATH=/usr/bin:/bin ORVO_TEST_SCRIPT=" + ShellQuote(sandbox.Script("zsh")) + " " +
      FindProgram("zsh") + " -i";
  tmux.Start(80, command);
  ASSERT_EQ(tmux.WaitFor({"$"}), Screen{"$"});
  const std::string f = EscapeSpaces(sandbox.fake);
  const std::string p = "$ " + f + " ";
  const std::vector<ShellCase> cases = {
      {"err", 1, {p + "err@"}},
      {"nosp", 1, {p + "nospace-value@"}},
      {"ext-a", 1, {p + "ext-a.txt @"}},
      {"ext-", 1, {p + "ext-", "ext-a.txt  ext-dir/"}, false},
      {"two.", 1, {p + "two.", "two.json  two.txt"}, false},
      {"in", 1, {p + "in-x/@"}},
      {"k", 1, {p + "k", "kz  ka  km"}, false},
      {"--flag=v", 1, {p + "--flag=value@"}},
      {"ah", 1, {p + "ah-value @"}},
      {"noans", 1, {p + "noans-file @"}},
  };
  expectScreens(tmux, f, cases);
}

}  // namespace
}  // namespace orvo::e2e::completion
