// `cmake --install` of the build into a scratch prefix: every file in the
// place its user looks for it, and each of them working from there.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/e2e/install_support.h"
#include "tests/e2e/list_screens.h"

namespace orvo::e2e::install {
namespace {

class Installed : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    prefix_ = new ScratchDir;
    RunResult r =
        Tool(CacheValue("CMAKE_COMMAND"), {"--install", BuildDir().string(), "--prefix", prefix_->path.string()});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
  }
  static void TearDownTestSuite() {
    delete prefix_;
    prefix_ = nullptr;
  }
  static fs::path Prefix() { return prefix_->path; }

 private:
  static inline ScratchDir* prefix_ = nullptr;
};

TEST_F(Installed, EveryFileIsWhereItsUserLooks) {
  const fs::path p = Prefix();
  struct stat st {};
  ASSERT_EQ(::stat((p / "bin/orvo").c_str(), &st), 0);
  EXPECT_TRUE(st.st_mode & S_IXUSR);

  // The scripts are what the installed program itself writes.
  const std::pair<const char*, const char*> scripts[] = {
      {"bash", "share/bash-completion/completions/orvo"},
      {"zsh", "share/zsh/site-functions/_orvo"},
      {"fish", "share/fish/vendor_completions.d/orvo.fish"},
  };
  for (auto [shell, path] : scripts) {
    RunOptions options;
    options.program = (p / "bin/orvo").string();
    options.args = {"completion", shell};
    RunResult r = RunProcess(options);
    ASSERT_EQ(r.status, 0) << shell;
    EXPECT_FALSE(r.out.empty()) << shell;
    EXPECT_EQ(ReadFile(p / path), r.out) << path;
  }
  EXPECT_TRUE(fs::is_regular_file(p / "share/man/man1/orvo.1"));
}

TEST_F(Installed, ProgramRunsWithItsTerminalCalls) {
  RunOptions options;
  options.program = (Prefix() / "bin/orvo").string();
  options.args = {"list"};
  EXPECT_EQ(RunProcess(options).out, list::kPlainScreen);

  // The terminal test and the window size still work in the linked program:
  // colour on a terminal, the table fitted to a 40-column standard input.
  options.stdoutTerminal = true;
  options.stdinColumns = 40;
  options.env = {{"TERM", "xterm-256color"}};
  RunResult r = RunProcess(options);
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.out.starts_with(list::kPaletteBar)) << r.out;
  // Header cells bold green; "vCPU" and "Memory" cut to the first line of their wrap.
  EXPECT_NE(r.out.find("\x1b[1;92mv\x1b[0m  \x1b[1;92mMe\x1b[0m  "), std::string::npos) << r.out;
}

TEST_F(Installed, BashCompletesFromTheInstalledScript) {
  const fs::path bin = Prefix() / "bin", share = Prefix() / "share";
  // Sourced by hand, and found by the bash-completion package on its own.
  for (bool loader : {false, true}) {
    if (loader && !fs::exists("/usr/share/bash-completion/bash_completion")) continue;
    RunResult r = BashComplete(bin, share, {"orvo", "l"}, loader);
    EXPECT_EQ(r.out, "list\n") << "loader " << loader << "\n" << r.err;
    r = BashComplete(bin, share, {"orvo", "completion", "z"}, loader);
    EXPECT_EQ(r.out, "zsh\n") << "loader " << loader << "\n" << r.err;
  }
}

TEST_F(Installed, FishFindsTheVendorCompletion) {
  if (!IsInstalled("fish")) GTEST_SKIP() << "fish is not installed";
  ScratchDir home;
  RunOptions options;
  options.program = "/usr/bin/env";
  options.args = {"fish", "-c", "complete -C'orvo l'"};
  options.env = {{"PATH", (Prefix() / "bin").string() + ":/usr/bin:/bin"},
                 {"XDG_DATA_DIRS", (Prefix() / "share").string()},
                 {"HOME", home.path.string()},
                 {"XDG_CONFIG_HOME", (home.path / "config").string()}};
  RunResult r = RunProcess(options);
  EXPECT_EQ(r.out, "list\tВывод списка\n") << r.err;  // a tab before the description
}

// Under a prefix that fish does not read on its own (/usr/local on Debian,
// with XDG_DATA_DIRS unset) the README has the script linked into
// ~/.config/fish/completions; from there a plain fish completes.
TEST_F(Installed, FishCompletesOnceLinkedAsTheReadmeSays) {
  if (!IsInstalled("fish")) GTEST_SKIP() << "fish is not installed";
  ScratchDir home;
  const fs::path completions = home.path / ".config/fish/completions";
  fs::create_directories(completions);
  fs::create_symlink(Prefix() / "share/fish/vendor_completions.d/orvo.fish", completions / "orvo.fish");
  RunOptions options;
  options.program = "/usr/bin/env";
  options.args = {"fish", "-c", "complete -C'orvo l'"};
  options.env = {{"PATH", (Prefix() / "bin").string() + ":/usr/bin:/bin"}, {"HOME", home.path.string()}};
  RunResult r = RunProcess(options);
  EXPECT_EQ(r.out, "list\tВывод списка\n") << r.err;  // a tab before the description
}

TEST_F(Installed, ZshRegistersTheSiteFunction) {
  if (!IsInstalled("zsh")) GTEST_SKIP() << "zsh is not installed";
  RunOptions options;
  options.program = "/usr/bin/env";
  options.args = {"zsh", "-f", "-c",
                  "fpath=('" + (Prefix() / "share/zsh/site-functions").string() +
                      "' $fpath); autoload -U compinit && compinit -u -D && print -r -- $_comps[orvo]"};
  options.env = {{"PATH", (Prefix() / "bin").string() + ":/usr/bin:/bin"}, {"HOME", "/nonexistent"}};
  options.timeoutSeconds = 120;  // compinit reads every completion function there is
  RunResult r = RunProcess(options);
  EXPECT_EQ(r.out, "_orvo\n") << r.err;
}

TEST_F(Installed, ManualPageDescribesWhatTheProgramReads) {
  const fs::path page = Prefix() / "share/man/man1/orvo.1";
  const std::string text = ReadFile(page);
  EXPECT_NE(text.find(".TH ORVO 1 "), std::string::npos);
  EXPECT_NE(text.find("\"orvo " + CacheValue("CMAKE_PROJECT_VERSION") + "\""), std::string::npos)
      << "the page names another version than the build";
  // Every variable the program reads, and every exit status, has an entry.
  for (const char* name :
       {"NO_COLOR", "CLICOLOR", "CLICOLOR_FORCE", "CI", "TERM", "COLORTERM", "TERM_PROGRAM", "GOOGLE_CLOUD_SHELL",
        "ORVO_COMPLETION_DESCRIPTIONS", "ORVO_ACTIVE_HELP", "BASH_COMP_DEBUG_FILE", "ORVO_CONNECT", "0", "1", "2"})
    EXPECT_NE(text.find(std::string("\n.TP\n.B ") + name + "\n"), std::string::npos) << name;

  if (!IsInstalled("groff")) GTEST_SKIP() << "groff is not installed";
  RunResult r = Tool("/usr/bin/env", {"groff", "-man", "-Tutf8", "-ww", "-z", page.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "") << "groff warns about the page";
}

#ifdef ORVO_LIBVIRT_BINARY
TEST_F(Installed, LibvirtHelperIsWhereOrvoLooksForIt) {
  // orvo finds it at <dir of orvo>/../libexec/orvo/ in an installed tree.
  const fs::path helper = Prefix() / "bin/../libexec/orvo/orvo-libvirt";
  RunResult r = Tool(helper.string(), {"--", "test:///default"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("\"name\":\"test\""), std::string::npos) << r.out;
  r = Tool(helper.string(), {"--help"});
  EXPECT_TRUE(r.out.starts_with("Usage: orvo-libvirt [--] URI\n")) << r.out;
}

TEST_F(Installed, LibvirtHelperManualPageIsClean) {
  const fs::path page = Prefix() / "share/man/man1/orvo-libvirt.1";
  const std::string text = ReadFile(page);
  EXPECT_NE(text.find(".TH ORVO-LIBVIRT 1 "), std::string::npos);
  EXPECT_NE(text.find("\"orvo " + CacheValue("CMAKE_PROJECT_VERSION") + "\""), std::string::npos)
      << "the page names another version than the build";
  for (const char* key : {"vm_uuid", "status", "name", "autostart", "cpu", "datastore_name", "memory"})
    EXPECT_NE(text.find(std::string("\n.TP\n.B ") + key + "\n"), std::string::npos) << key;

  if (!IsInstalled("groff")) GTEST_SKIP() << "groff is not installed";
  RunResult r = Tool("/usr/bin/env", {"groff", "-man", "-Tutf8", "-ww", "-z", page.string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.err, "") << "groff warns about the page";
}
#endif

}  // namespace
}  // namespace orvo::e2e::install
