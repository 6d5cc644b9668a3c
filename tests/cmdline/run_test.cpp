// A whole run on the sample tree: what reaches standard output and error,
// which action runs with which arguments, and how the tree changes.
#include "cmdline/run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cmdline/builtin.h"
#include "cmdline/flags.h"
#include "cmdline/help.h"
#include "cmdline/resolve.h"
#include "internal/output/sink.h"
#include "tests/cmdline/sample_tree.h"

namespace orvo::cmdline {
namespace {

using testing::SampleTree;

// Each test gets a new fixture, so the tree and both strings start fresh. The sinks behind
// Stdout() and Stderr() are shared by the whole process, which is why they are pointed at this
// object before a test and detached after it.
class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output::Stdout().capture = &out;
    output::Stderr().capture = &err;
  }
  // The sinks outlive the fixture. Left in place, their pointers would refer to destroyed strings
  // and the next write would go through them.
  void TearDown() override {
    output::Stdout().capture = nullptr;
    output::Stderr().capture = nullptr;
  }
  // Repeated calls in one test work on the same tree and do not clear `out` or `err`, so later
  // calls see the flags, built-ins and text of earlier ones.
  RunResult run(std::vector<std::string> args) { return RunCommandLine(t.root, std::move(args)); }

  SampleTree t;
  std::string out, err;
};

// `g` is an alias, yet the recorded path is "app get", since the path is built from names and only
// `calledAs` keeps the typed word. `-a` is consumed as a flag, `--` is dropped, and the `-h` after
// it arrives as a plain argument instead of asking for help.
TEST_F(RunTest, RunsTheSelectedActionWithItsPositionalArguments) {
  RunResult r = run({"g", "a", "-a", "b", "--", "-h"});
  EXPECT_FALSE(r.error);
  EXPECT_EQ(r.command, &t.get);
  EXPECT_EQ(t.calls, (std::vector<std::string>{"app get:a,b,-h"}));
  EXPECT_TRUE(FindFlag(t.get.flags, "all")->value);
  EXPECT_TRUE(t.get.ran);
  EXPECT_EQ(t.get.calledAs, "g");
  EXPECT_EQ(out + err, "");
}

// `need` requires two arguments and gets none here, so help has to be answered before the argument
// rule is checked.
TEST_F(RunTest, HelpFlagShowsTheHelpScreenInsteadOfRunning) {
  RunResult r = run({"need", "--help"});
  EXPECT_FALSE(r.error);
  EXPECT_TRUE(t.calls.empty());
  EXPECT_EQ(out, "Needs two\n\nUsage:\n  app need [flags]\n\nFlags:\n  -h, --help   help for need\n");
  EXPECT_EQ(err, "");
}

// `topic` has no action and no children, so its screen is the description and a blank line,
// without a usage section. The extra `x` is not reported.
TEST_F(RunTest, NotRunnableMeansHelp) {
  run({"topic", "x"});
  EXPECT_EQ(out, "About topics\n\n");
}

// No command was selected, so a one-line hint takes the place of the usage screen. The error text
// already ends in a newline after the suggestion, and printing adds another, hence the blank line
// before the hint.
TEST_F(RunTest, ResolutionFailureNamesTheCommandForHelp) {
  RunResult r = run({"gt"});
  EXPECT_EQ(r.error.value_or(""), "unknown command \"gt\" for \"app\"\n\nDid you mean this?\n\tget\n");
  EXPECT_EQ(err,
            "Error: unknown command \"gt\" for \"app\"\n\nDid you mean this?\n\tget\n\n"
            "Run 'app --help' for usage.\n");
  EXPECT_EQ(out, "");
}

TEST_F(RunTest, ExecutionFailureIsFollowedByTheUsageScreen) {
  // The member pointer lets the table name a command before any tree exists; it is applied to the
  // tree built for each case.
  struct Case {
    std::vector<std::string> args;
    Command SampleTree::*command;
    std::string error;
  };
  // One case for each way to fail after a command is found: flag parsing, a minimum count, and a
  // command that takes no arguments. In the last, `item` is selected and the leftover `z` is
  // reported against its full path.
  const std::vector<Case> cases = {
      {{"get", "--nope"}, &SampleTree::get, "unknown flag: --nope"},
      {{"need", "one"}, &SampleTree::need, "requires at least 2 arg(s), only received 1"},
      {{"get", "item", "z"}, &SampleTree::item, "unknown command \"z\" for \"app get item\""},
  };
  for (const Case& c : cases) {
    SampleTree tree;
    std::string e;
    // Takes the place of the fixture's `err`, so each case is compared with its own output alone.
    output::Stderr().capture = &e;
    RunResult r = RunCommandLine(tree.root, c.args);
    Command& failed = tree.*c.command;
    EXPECT_EQ(r.command, &failed);
    EXPECT_EQ(r.error.value_or(""), c.error);
    // The usage text is built after the run on purpose: running registers the help flag on the
    // failed command, and that changes both the usage line and the flag list.
    EXPECT_EQ(e, "Error: " + c.error + "\n" + UsageText(failed) + "\n");
    EXPECT_TRUE(tree.calls.empty());
  }
}

TEST_F(RunTest, SilencedErrorsAndUsageStillFail) {
  // Set on the root, this also silences the error of the child `need`. The unknown word `zzz` then
  // prints nothing at all, so the text checked below comes from `need` alone.
  t.root.silenceErrors = true;
  EXPECT_TRUE(run({"zzz"}).error);
  EXPECT_TRUE(run({"need"}).error);
  EXPECT_EQ(err, "Usage:\n  app need [flags]\n\nFlags:\n  -h, --help   help for need\n\n");
  err.clear();
  t.root.silenceErrors = false;
  // The reverse case, set on the command itself: the error line stays and the usage screen goes.
  t.need.silenceUsage = true;
  EXPECT_TRUE(run({"need"}).error);
  EXPECT_EQ(err, "Error: requires at least 2 arg(s), only received 0\n");
}

// The words after `help` are resolved like a command line, alias included, so `fetch item` reaches
// "app get item". The help flag is listed although `item` itself never runs.
TEST_F(RunTest, HelpCommandDescribesTheCommandNamed) {
  run({"help", "fetch", "item"});
  EXPECT_EQ(out, "One item\n\nUsage:\n  app get item [flags]\n\nFlags:\n  -h, --help   help for item\n");
  EXPECT_EQ(err, "");
}

// Words are quoted with backquotes, except that one containing a backquote falls back to double
// quotes. The answer goes to standard error although the run succeeds.
TEST_F(RunTest, UnknownHelpTopicIsNoFailure) {
  RunResult r = run({"help", "zzz", "a`b"});
  EXPECT_FALSE(r.error);
  EXPECT_EQ(out, "");
  // The root has not run, so it has no help flag and no " [flags]".
  EXPECT_EQ(err, "Unknown help topic [`zzz` \"a`b\"]\n" + UsageText(t.root));
  // The expected text above comes from the same tree after the run, so a help flag wrongly added
  // to the root would show on both sides and pass. This line catches that.
  EXPECT_EQ(err.find("[flags]"), std::string::npos);
}

// Names in stored order, so comparisons check position as well as presence.
std::vector<std::string> childNames(const Command& command) {
  std::vector<std::string> names;
  for (const Command* c : command.children) names.emplace_back(Name(*c));
  return names;
}

TEST_F(RunTest, BuiltInCommandsAreAttachedOnceAndCompletionRequestOnlyWhenCalled) {
  // A run of one of the root's own commands builds no built-in.
  run({"get"});
  EXPECT_EQ(childNames(t.root), (std::vector<std::string>{"get", "secret", "need", "topic"}));
  EXPECT_EQ(t.root.helpCommand, nullptr);
  EXPECT_EQ(t.root.completionCommand, nullptr);

  run({"help", "get"});
  // Naming `help` attaches `completion` too, after the root's own children, whose order is kept.
  EXPECT_EQ(childNames(t.root), (std::vector<std::string>{"get", "secret", "need", "topic", "help", "completion"}));

  // A further run on the same tree moves `help` to the end and adds nothing.
  RunCommandLine(t.root, {"help", "need"});
  EXPECT_EQ(childNames(t.root), (std::vector<std::string>{"get", "secret", "need", "topic", "completion", "help"}));

  RunCommandLine(t.root, {"__complete", "x"});
  EXPECT_TRUE(std::any_of(t.root.children.begin(), t.root.children.end(),
                          [](const Command* c) { return Name(*c) == "__complete"; }));
  // ...and is a child no longer once a run of an own command follows.
  RunCommandLine(t.root, {"need", "a", "b"});
  EXPECT_TRUE(std::none_of(t.root.children.begin(), t.root.children.end(),
                           [](const Command* c) { return Name(*c) == "__complete"; }));
}

// A run whose first word names an own command resolves without the
// built-ins; it must come to what resolving with them gives, on a fresh tree
// and on one that earlier runs left them attached to.
TEST(RunOwnCommand, ResolvesAsWithTheBuiltIns) {
  // The first word must name one of the root's own commands. In `-a v get x` the root does not
  // know `-a`, so `v` counts as its value and `get` is the first word. Built-in names after an own
  // command are ordinary arguments.
  const std::vector<std::vector<std::string>> cases = {
      {"get"},
      {"g", "a"},
      {"fetch", "item", "x"},
      {"get", "--all", "item"},
      {"-a", "v", "get", "x"},
      {"--quiet=v", "get", "x"},
      {"get", "help"},
      {"get", "completion", "bash"},
      {"get", "__complete", ""},
      {"secret"},
      {"need", "--help"},
      {"need", "-h", "x"},
      {"topic", "x"},
      {"get", "--", "help"},
      {"get", "--bogus", "item"},
  };
  std::string out, err;
  output::Stdout().capture = &out;
  output::Stderr().capture = &err;
  for (const bool attachedBefore : {false, true}) {
    for (const std::vector<std::string>& args : cases) {
      // Two trees are needed because ResolveWithBuiltins may attach commands to the one it reads,
      // which would affect the other result.
      SampleTree lazy, general;
      if (attachedBefore) {
        RunCommandLine(lazy.root, {"__complete", "g"});
        RunCommandLine(general.root, {"__complete", "g"});
      }
      ASSERT_TRUE(NamesOwnCommand(lazy.root, args)) << args.front();
      const Resolution a = Resolve(lazy.root, args);
      const Resolution b = ResolveWithBuiltins(general.root, args);
      ASSERT_NE(a.command, nullptr);
      ASSERT_NE(b.command, nullptr);
      // The commands belong to different trees, so their paths are compared, not their addresses.
      EXPECT_EQ(CommandPath(*a.command), CommandPath(*b.command)) << args.front();
      EXPECT_EQ(a.args, b.args) << args.front();
      EXPECT_EQ(a.calledAs, b.calledAs) << args.front();
      EXPECT_EQ(a.error, b.error) << args.front();
    }
  }
  output::Stdout().capture = nullptr;
  output::Stderr().capture = nullptr;
}

// A hidden `completion` gets its script commands only in a run that names
// it; a tree whose earlier runs did not must show and answer the same as a
// fresh one.
TEST(RunHiddenCompletion, ScriptCommandsComeWhenNamed) {
  std::string out, err;
  output::Stdout().capture = &out;
  output::Stderr().capture = &err;
  // Joins both streams and the error into one string, so a single comparison covers everything a
  // run shows. Clearing first keeps earlier runs out of it.
  auto runOn = [&](Command& root, std::vector<std::string> args) {
    out.clear();
    err.clear();
    RunResult r = RunCommandLine(root, std::move(args));
    return out + "|" + err + "|" + r.error.value_or("");
  };
  const std::vector<std::vector<std::string>> cases = {
      {"completion"},         {"help", "completion"}, {"completion", "bash", "--help"},
      {"completion", "fish"}, {"completion", "bsh"},  {"__complete", "completion", ""},
      {"__complete", "c"},
  };
  for (const std::vector<std::string>& args : cases) {
    SampleTree used, fresh;
    used.root.completionOptions.hiddenDefaultCmd = true;
    fresh.root.completionOptions.hiddenDefaultCmd = true;
    // Neither of these runs names `completion`. They attach it but leave it without children,
    // which the checks below confirm before the comparison starts from that state.
    runOn(used.root, {"--help"});
    runOn(used.root, {"__complete", ""});
    ASSERT_NE(used.root.completionCommand, nullptr);
    EXPECT_TRUE(used.root.completionCommand->children.empty());
    EXPECT_EQ(runOn(used.root, args), runOn(fresh.root, args)) << args.back();
  }
  output::Stdout().capture = nullptr;
  output::Stderr().capture = nullptr;
}

// Only the first word decides: `help get` does not qualify although `get` follows, and the
// misspelt `gett` is left to the general path.
TEST(RunOwnCommand, OnlyAnOwnCommandAsFirstWordSkipsTheBuiltIns) {
  SampleTree t;
  EXPECT_FALSE(NamesOwnCommand(t.root, {}));
  EXPECT_FALSE(NamesOwnCommand(t.root, {"--help"}));
  EXPECT_FALSE(NamesOwnCommand(t.root, {"help", "get"}));
  EXPECT_FALSE(NamesOwnCommand(t.root, {"completion"}));
  EXPECT_FALSE(NamesOwnCommand(t.root, {"__complete", "get"}));
  EXPECT_FALSE(NamesOwnCommand(t.root, {"gett"}));
  // An unknown flag may take the next argument as its value.
  EXPECT_FALSE(NamesOwnCommand(t.root, {"--flag", "get"}));
  EXPECT_TRUE(NamesOwnCommand(t.root, {"--flag", "v", "get"}));
}

// The command is found and its argument count fails, so its own usage screen follows the error.
// The screen is written out here, not taken from UsageText, which pins the alias and help lines.
TEST_F(RunTest, CompletionRequestCommandNeedsAnArgument) {
  RunResult r = run({"__complete"});
  EXPECT_EQ(r.error.value_or(""), "requires at least 1 arg(s), only received 0");
  EXPECT_EQ(err,
            "Error: requires at least 1 arg(s), only received 0\n"
            "Usage:\n"
            "  app __complete [command-line]\n"
            "\n"
            "Aliases:\n"
            "  __complete, __completeNoDesc\n"
            "\n"
            "Flags:\n"
            "  -h, --help   help for __complete\n"
            "\n");
}

TEST(RunLoneRoot, NoBuiltInCommandUnlessCompletionIsAskedFor) {
  std::string out, err;
  output::Stdout().capture = &out;
  output::Stderr().capture = &err;
  std::vector<std::string> seen;
  Command root;
  root.use = "lone";
  root.action = [&](Command&, const std::vector<std::string>& args) { seen = args; };

  // The word only begins like `completion`. A root without children accepts it as an argument, and
  // no built-in is attached.
  EXPECT_FALSE(RunCommandLine(root, {"completion-ish", "x"}).error);
  EXPECT_EQ(seen, (std::vector<std::string>{"completion-ish", "x"}));
  EXPECT_TRUE(root.children.empty());

  // The exact word brings in the built-in, whose description opens the output; only that first
  // line is compared.
  EXPECT_FALSE(RunCommandLine(root, {"completion"}).error);
  EXPECT_EQ(out.substr(0, out.find('\n')), "Generate the autocompletion script for lone for the specified shell.");
  output::Stdout().capture = nullptr;
  output::Stderr().capture = nullptr;
}

}  // namespace
}  // namespace orvo::cmdline
