// The completion request on a small tree of its own: resolution, the flag
// value check, "--", flag errors, the help flag, hidden commands, aliases and
// value completion, each answered as candidates, directive and error.
#include "cmdline/completion_request.h"

#include <gtest/gtest.h>

#include <memory>

#include "cmdline/builtin.h"
#include "cmdline/flags.h"

namespace orvo::cmdline {
namespace {

using Args = std::vector<std::string>;

void noop(Command&, const Args&) {}

// tool
//   get (aliases g, fetch): --all/-a, --quiet, --name (takes a value), hidden --secret
//     items
//     hidden-sub (hidden)
//   run: completes values of its own, echoing what it was given
//   raw: takes its arguments untouched
//   secret (hidden)
//   group (nothing runnable below it)
//   help (the parser's)
struct Tree {
  Command root, get, items, hiddenSub, run, raw, secret, group;
  Args runArgs;
  std::string runWord;

  Tree() {
    root.use = "tool";
    get.use = "get [item]";
    get.aliases = {"g", "fetch"};
    get.shortDescription = "Get things";
    get.action = noop;
    AddBoolFlag(get.flags, "all", 'a', "every thing");
    AddBoolFlag(get.flags, "quiet", 0, "say less");
    AddBoolFlag(get.flags, "name", 0, "by name").impliedValue.clear();
    AddBoolFlag(get.flags, "secret", 0, "not listed").hidden = true;
    items.use = "items";
    items.shortDescription = "The items";
    items.action = noop;
    hiddenSub.use = "hidden-sub";
    hiddenSub.hidden = true;
    hiddenSub.action = noop;
    run.use = "run";
    run.shortDescription = "Run one";
    run.action = noop;
    run.valueCompletion = [this](Command&, const Args& args, std::string_view word) {
      runArgs = args;
      runWord = std::string(word);
      return CompletionResult{{"alpha\tfirst", "beta"}, kDirectiveKeepOrder | kDirectiveNoSpace};
    };
    raw.use = "raw";
    raw.shortDescription = "Raw";
    raw.action = noop;
    raw.disableFlagParsing = true;
    raw.valueCompletion = [this](Command&, const Args& args, std::string_view word) {
      runArgs = args;
      runWord = std::string(word);
      return CompletionResult{{}, kDirectiveNoFileComp};
    };
    secret.use = "secret";
    secret.hidden = true;
    secret.action = noop;
    group.use = "group";
    group.shortDescription = "Nothing to run";

    // Inserted out of order: the request sorts the children itself.
    AddChild(root, run);
    AddChild(root, get);
    AddChild(root, secret);
    AddChild(root, group);
    AddChild(root, raw);
    AddChild(get, items);
    AddChild(get, hiddenSub);
    AttachHelpCommand(root);
  }
};

struct Case {
  Args args;
  std::vector<std::string> candidates;
  int directive;
  std::string error;  // "" for none
};

void expectAnswers(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    Tree tree;
    CompletionRequest request = RequestCompletion(tree.root, c.args);
    std::string label = ::testing::PrintToString(c.args);
    EXPECT_EQ(request.result.candidates, c.candidates) << label;
    EXPECT_EQ(request.result.directive, c.directive) << label;
    EXPECT_EQ(request.error.value_or(""), c.error) << label;
  }
}

TEST(RequestCompletion, OffersAvailableChildrenByName) {
  expectAnswers({
      // Hidden `secret` and `group`, which has nothing to run, are left out;
      // the parser's `help` is offered.
      {{""}, {"get\tGet things", "help\tHelp about any command", "raw\tRaw", "run\tRun one"}, 4, ""},
      {{"g"}, {"get\tGet things"}, 4, ""},  // names, never aliases, are offered
      {{"s"}, {}, 4, ""},
      {{"get", ""}, {"items\tThe items"}, 4, ""},
      {{"fetch", ""}, {"items\tThe items"}, 4, ""},  // an alias resolves
      {{"g", "i"}, {"items\tThe items"}, 4, ""},
      {{"get", "items", ""}, {}, 0, ""},
      {{"secret", ""}, {}, 0, ""},    // a hidden command still resolves
      {{"get", "x", ""}, {}, 0, ""},  // a positional argument: no children
  });
}

TEST(RequestCompletion, OffersFlagNamesForADash) {
  expectAnswers({
      {{"get", "-"},
       {"--all\tevery thing", "-a\tevery thing", "--help\thelp for get", "-h\thelp for get", "--name\tby name",
        "--quiet\tsay less"},
       4,
       ""},
      {{"get", "--"}, {"--all\tevery thing", "--help\thelp for get", "--name\tby name", "--quiet\tsay less"}, 4, ""},
      {{"get", "--q"}, {"--quiet\tsay less"}, 4, ""},
      {{"get", "-a"}, {"-a\tevery thing"}, 4, ""},
      {{"get", "--s"}, {}, 4, ""},  // hidden
      // Flags already given are not offered again.
      {{"get", "-a", "--quiet", "-"}, {"--help\thelp for get", "-h\thelp for get", "--name\tby name"}, 4, ""},
      // After "--" every word is an argument: no flag names, and no child
      // begins with "-".
      {{"get", "--", "-"}, {}, 4, ""},
      {{"get", "--", ""}, {"items\tThe items"}, 4, ""},
  });
}

TEST(RequestCompletion, ChecksWhetherAFlagValueIsBeingCompleted) {
  expectAnswers({
      // "--flag=": the value of a known flag; flags have no values to offer.
      {{"get", "--all="}, {}, 0, ""},
      {{"get", "-a="}, {}, 0, ""},
      {{"get", "-qa=t"}, {}, 0, ""},  // the character before "=" names the flag
      // A flag that needs a value, named bare as the last word.
      {{"get", "--name", ""}, {}, 0, ""},
      // A boolean named bare takes no value: the word is an argument, and a
      // flag of the command was given, so no children are offered.
      {{"get", "--quiet", ""}, {}, 0, ""},
      {{"get", "-a", ""}, {}, 0, ""},
      // Unknown flags.
      {{"get", "--nope="}, {}, 0, "Subcommand 'get' does not support flag 'nope'"},
      {{"get", "-z=1"}, {}, 0, "Subcommand 'get' does not support flag 'z'"},
      {{"get", "--\x1b[1m="}, {}, 0, "Subcommand 'get' does not support flag '\\x1b[1m'"},  // \x1b: ESC
      // After "--" a flag error is dropped and the word is taken whole.
      {{"get", "--", "--nope="}, {}, 4, ""},
  });
}

TEST(RequestCompletion, ReportsWordsItCannotUse) {
  expectAnswers({
      {{"nope", ""}, {}, 0, "unable to find a command for arguments: [nope]"},
      {{"nope", "x", "y"}, {}, 0, "unable to find a command for arguments: [nope x]"},
      {{"a\nb", ""}, {}, 0, "unable to find a command for arguments: [a\\nb]"},  // \n escaped
      {{"get", "--bogus", ""}, {}, 0, "Error while parsing flags from args [--bogus]: unknown flag: --bogus"},
      {{"get", "--all=maybe", ""},
       {},
       0,
       "Error while parsing flags from args [--all=maybe]: invalid argument \"maybe\" for \"-a, "
       "--all\" flag: ParseBool: parsing \"maybe\": invalid syntax"},
  });
}

TEST(RequestCompletion, HelpFlagGivenLeavesNothingToComplete) {
  expectAnswers({
      {{"get", "-h", ""}, {}, 4, ""},
      {{"get", "--help", "-"}, {}, 4, ""},
      {{"-h", ""}, {}, 4, ""},
      {{"get", "--help=false", ""}, {}, 0, ""},  // given, but false
  });
}

TEST(RequestCompletion, CallsTheCommandsValueCompletion) {
  Tree tree;
  CompletionRequest request = RequestCompletion(tree.root, {"run", "--help=false", "x", "b"});
  // Its candidates follow, its directive replaces the one so far.
  EXPECT_EQ(request.result.candidates, (Args{"alpha\tfirst", "beta"}));
  EXPECT_EQ(request.result.directive, kDirectiveKeepOrder | kDirectiveNoSpace);
  EXPECT_FALSE(request.error);
  // It gets the positional arguments left by flag parsing and the word.
  EXPECT_EQ(tree.runArgs, (Args{"x"}));
  EXPECT_EQ(tree.runWord, "b");
}

TEST(RequestCompletion, CommandWithRawArgumentsTakesEveryWordAsAnArgument) {
  Tree tree;
  CompletionRequest request = RequestCompletion(tree.root, {"raw", "--what", "-x", ""});
  EXPECT_EQ(request.result.candidates, Args{});
  EXPECT_EQ(request.result.directive, kDirectiveNoFileComp);
  EXPECT_FALSE(request.error);
  EXPECT_EQ(tree.runArgs, (Args{"--what", "-x"}));
  EXPECT_EQ(tree.runWord, "");
  EXPECT_EQ(FindFlag(tree.raw.flags, "help"), nullptr);  // no help flag registered
}

TEST(RequestCompletion, RegistersTheHelpFlagOnTheCommandFound) {
  Tree tree;
  RequestCompletion(tree.root, {"get", "items", ""});
  EXPECT_NE(FindFlag(tree.items.flags, "help"), nullptr);
  EXPECT_EQ(FindFlag(tree.get.flags, "help"), nullptr);
}

TEST(HelpValueCompletion, OffersCommandsBelowTheWordsTyped) {
  expectAnswers({
      {{"help", ""}, {"get\tGet things", "help\tHelp about any command", "raw\tRaw", "run\tRun one"}, 4, ""},
      {{"help", "r"}, {"raw\tRaw", "run\tRun one"}, 4, ""},
      {{"help", "get", ""}, {"items\tThe items"}, 4, ""},
      {{"help", "g", ""}, {"items\tThe items"}, 4, ""},
      {{"help", "get", "items", ""}, {}, 4, ""},
      {{"help", "nope", ""}, {}, 4, ""},
  });
}

}  // namespace
}  // namespace orvo::cmdline
