// A whole run on the sample tree: what reaches standard output and error,
// which action runs with which arguments, and how the tree changes.
#include "cmdline/run.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "cmdline/flags.h"
#include "cmdline/help.h"
#include "internal/output/sink.h"
#include "tests/cmdline/sample_tree.h"

namespace orvo::cmdline {
namespace {

using testing::SampleTree;

class RunTest : public ::testing::Test {
 protected:
  void SetUp() override {
    output::Stdout().capture = &out;
    output::Stderr().capture = &err;
  }
  void TearDown() override {
    output::Stdout().capture = nullptr;
    output::Stderr().capture = nullptr;
  }
  RunResult run(std::vector<std::string> args) { return RunCommandLine(t.root, std::move(args)); }

  SampleTree t;
  std::string out, err;
};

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

TEST_F(RunTest, HelpFlagShowsTheHelpScreenInsteadOfRunning) {
  RunResult r = run({"need", "--help"});
  EXPECT_FALSE(r.error);
  EXPECT_TRUE(t.calls.empty());
  EXPECT_EQ(out, "Needs two\n\nUsage:\n  app need [flags]\n\nFlags:\n  -h, --help   help for need\n");
  EXPECT_EQ(err, "");
}

TEST_F(RunTest, NotRunnableMeansHelp) {
  run({"topic", "x"});
  EXPECT_EQ(out, "About topics\n\n");
}

TEST_F(RunTest, ResolutionFailureNamesTheCommandForHelp) {
  RunResult r = run({"gt"});
  EXPECT_EQ(r.error.value_or(""), "unknown command \"gt\" for \"app\"\n\nDid you mean this?\n\tget\n");
  EXPECT_EQ(err,
            "Error: unknown command \"gt\" for \"app\"\n\nDid you mean this?\n\tget\n\n"
            "Run 'app --help' for usage.\n");
  EXPECT_EQ(out, "");
}

TEST_F(RunTest, ExecutionFailureIsFollowedByTheUsageScreen) {
  struct Case {
    std::vector<std::string> args;
    Command SampleTree::*command;
    std::string error;
  };
  const std::vector<Case> cases = {
      {{"get", "--nope"}, &SampleTree::get, "unknown flag: --nope"},
      {{"need", "one"}, &SampleTree::need, "requires at least 2 arg(s), only received 1"},
      {{"get", "item", "z"}, &SampleTree::item, "unknown command \"z\" for \"app get item\""},
  };
  for (const Case& c : cases) {
    SampleTree tree;
    std::string e;
    output::Stderr().capture = &e;
    RunResult r = RunCommandLine(tree.root, c.args);
    Command& failed = tree.*c.command;
    EXPECT_EQ(r.command, &failed);
    EXPECT_EQ(r.error.value_or(""), c.error);
    EXPECT_EQ(e, "Error: " + c.error + "\n" + UsageText(failed) + "\n");
    EXPECT_TRUE(tree.calls.empty());
  }
}

TEST_F(RunTest, SilencedErrorsAndUsageStillFail) {
  t.root.silenceErrors = true;
  EXPECT_TRUE(run({"zzz"}).error);
  EXPECT_TRUE(run({"need"}).error);
  EXPECT_EQ(err, "Usage:\n  app need [flags]\n\nFlags:\n  -h, --help   help for need\n\n");
  err.clear();
  t.root.silenceErrors = false;
  t.need.silenceUsage = true;
  EXPECT_TRUE(run({"need"}).error);
  EXPECT_EQ(err, "Error: requires at least 2 arg(s), only received 0\n");
}

TEST_F(RunTest, HelpCommandDescribesTheCommandNamed) {
  run({"help", "fetch", "item"});
  EXPECT_EQ(out, "One item\n\nUsage:\n  app get item [flags]\n\nFlags:\n  -h, --help   help for item\n");
  EXPECT_EQ(err, "");
}

TEST_F(RunTest, UnknownHelpTopicIsNoFailure) {
  RunResult r = run({"help", "zzz", "a`b"});
  EXPECT_FALSE(r.error);
  EXPECT_EQ(out, "");
  // The root has not run, so it has no help flag and no " [flags]".
  EXPECT_EQ(err, "Unknown help topic [`zzz` \"a`b\"]\n" + UsageText(t.root));
  EXPECT_EQ(err.find("[flags]"), std::string::npos);
}

TEST_F(RunTest, BuiltInCommandsAreAttachedOnceAndCompletionRequestOnlyWhenCalled) {
  run({"get"});
  std::vector<std::string> names;
  for (const Command* c : t.root.children) names.emplace_back(Name(*c));
  EXPECT_EQ(names, (std::vector<std::string>{"get", "secret", "need", "topic", "help", "completion"}));

  // A second run on the same tree moves `help` to the end and adds nothing.
  RunCommandLine(t.root, {"need", "a", "b"});
  names.clear();
  for (const Command* c : t.root.children) names.emplace_back(Name(*c));
  EXPECT_EQ(names, (std::vector<std::string>{"get", "secret", "need", "topic", "completion", "help"}));

  RunCommandLine(t.root, {"__complete", "x"});
  EXPECT_TRUE(std::any_of(t.root.children.begin(), t.root.children.end(),
                          [](const Command* c) { return Name(*c) == "__complete"; }));
}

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

  EXPECT_FALSE(RunCommandLine(root, {"completion-ish", "x"}).error);
  EXPECT_EQ(seen, (std::vector<std::string>{"completion-ish", "x"}));
  EXPECT_TRUE(root.children.empty());

  EXPECT_FALSE(RunCommandLine(root, {"completion"}).error);
  EXPECT_EQ(out.substr(0, out.find('\n')), "Generate the autocompletion script for lone for the specified shell.");
  output::Stdout().capture = nullptr;
  output::Stderr().capture = nullptr;
}

}  // namespace
}  // namespace orvo::cmdline
