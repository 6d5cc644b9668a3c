// Every help, usage and error screen of the program through the built
// binary: exact bytes, the right stream, the right exit status.
#include <gtest/gtest.h>

#include "tests/e2e/cli_screens.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

using namespace screens;

// One run and all it must leave behind. The tables fill it by position, and out and err have the
// same type, so swapping them still compiles but expects the text on the wrong stream.
struct Case {
  std::vector<std::string> args;
  std::string out;
  std::string err;
  int status;
};

// Starts the program anew for each case, so no case depends on an earlier one. The checks are
// EXPECT, not ASSERT: a mismatch is recorded and the remaining cases still run.
void ExpectRuns(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    RunResult r = RunOrvo(c.args);
    // All cases fail at the same source lines, so the label with the quoted arguments is what
    // tells them apart.
    const std::string label = "orvo " + ::testing::PrintToString(c.args);
    EXPECT_EQ(r.out, c.out) << label;
    EXPECT_EQ(r.err, c.err) << label;
    EXPECT_EQ(r.status, c.status) << label;
    // Checked apart from the status, so that a run ended by a signal is reported as such.
    EXPECT_EQ(r.signal, 0) << label;
  }
}

// Expected both for "--foo" and for "--foo list": a bad flag before the command word is charged to
// the root, so the root's usage follows. "list --foo" gets the usage of list instead.
const std::string kUnknownFlagFoo = ExecutionFailure("unknown flag: --foo", kRootUsage);

// A help flag may be repeated in one group ("-hh") or given an explicit boolean ("-h=1") and still
// shows the root's screen. The place of the flag matters: "-h list" ends here, while "list -h"
// shows the help of list.
TEST(CliScreens, RootHelp) {
  ExpectRuns({
      {{}, kRootHelp, "", 0},
      {{"-h"}, kRootHelp, "", 0},
      {{"--help"}, kRootHelp, "", 0},
      {{"help"}, kRootHelp, "", 0},
      {{"-hh"}, kRootHelp, "", 0},
      {{"-h=1"}, kRootHelp, "", 0},
      {{"--help=true"}, kRootHelp, "", 0},
      {{"--help=false"}, kRootHelp, "", 0},  // reaches the root action, which shows help
      {{"-h=false"}, kRootHelp, "", 0},
      {{"-h", "list"}, kRootHelp, "", 0},  // "list" may be the value of -h
      {{"--help", "list"}, kRootHelp, "", 0},
      {{"-test.v"}, kRootHelp, "", 0},  // a test harness's flag is ignored
  });
}

// The alias "l" leads to the same screen as "list", on standard output and with status 0.
TEST(CliScreens, CommandHelp) {
  ExpectRuns({
      {{"list", "-h"}, kListHelp, "", 0},
      {{"l", "--help"}, kListHelp, "", 0},
      {{"help", "list"}, kListHelp, "", 0},
      {{"help", "l"}, kListHelp, "", 0},
      {{"-h", "x", "list"}, kListHelp, "", 0},  // -h takes x, list is the word
      {{"help", "help"}, kHelpHelp, "", 0},
      {{"help", "-h"}, kHelpHelp, "", 0},
      {{"help", "list", "-h"}, kHelpHelp, "", 0},  // the flag belongs to `help`
  });
}

// "completion" is not in the root's list of commands, yet it answers. An unknown word after it
// shows its help with status 0, unlike an unknown word after the root, which fails with 2. The
// help command also follows a path of two words, as in "help completion powershell".
TEST(CliScreens, CompletionHelp) {
  ExpectRuns({
      {{"completion"}, kCompletionHelp, "", 0},
      {{"completion", "anything"}, kCompletionHelp, "", 0},
      {{"completion", "-h"}, kCompletionHelp, "", 0},
      {{"help", "completion"}, kCompletionHelp, "", 0},
      {{"completion", "bash", "-h"}, kBashHelp, "", 0},
      {{"completion", "zsh", "--help"}, kZshHelp, "", 0},
      {{"completion", "fish", "-h"}, kFishHelp, "", 0},
      {{"help", "completion", "powershell"}, kPowershellHelp, "", 0},
  });
}

// Names are matched by exact case: "L" is not the alias "l", though it does earn a suggestion. So
// do a misspelling ("lst"), another case ("LIST") and a beginning ("li"). "__completeNoDes" lacks
// one letter of a real command name and gets none.
TEST(CliScreens, UnknownCommands) {
  // This is part of the error text itself, so ResolutionFailure prints it twice, once in each copy
  // of the error.
  const std::string kSuggestList = "\n\nDid you mean this?\n\tlist\n";  // tab before the name
  ExpectRuns({
      {{"lst"}, "", ResolutionFailure("unknown command \"lst\" for \"orvo\"" + kSuggestList), 2},
      {{"LIST"}, "", ResolutionFailure("unknown command \"LIST\" for \"orvo\"" + kSuggestList), 2},
      {{"L"}, "", ResolutionFailure("unknown command \"L\" for \"orvo\"" + kSuggestList), 2},
      {{"li"}, "", ResolutionFailure("unknown command \"li\" for \"orvo\"" + kSuggestList), 2},
      {{"xyz"}, "", ResolutionFailure("unknown command \"xyz\" for \"orvo\""), 2},
      {{"hlp"}, "", ResolutionFailure("unknown command \"hlp\" for \"orvo\""), 2},  // help is never suggested
      {{"extra"}, "", ResolutionFailure("unknown command \"extra\" for \"orvo\""), 2},
      {{"-h", "x", "y"}, "", ResolutionFailure("unknown command \"y\" for \"orvo\""), 2},
      {{"__completeNoDes"}, "", ResolutionFailure("unknown command \"__completeNoDes\" for \"orvo\""), 2},
  });
}

// A single dash starts a group of letters. In "-help" the h is accepted, then e is unknown, and
// the message shows what was left: "-elp". In "-h=" nothing follows the equals sign, so it is read
// as the next letter and reported as "-=", whereas "--help=" passes an empty value on to the
// boolean parser.
TEST(CliScreens, FlagErrors) {
  // The usage printed is that of the command that parsed the flag. An invalid value names the flag
  // in all its forms: "-h, --help", but just "--no-descriptions", which has no short form.
  ExpectRuns({
      {{"--foo"}, "", kUnknownFlagFoo, 2},
      {{"--foo", "list"}, "", kUnknownFlagFoo, 2},
      {{"-x"}, "", ExecutionFailure("unknown shorthand flag: 'x' in -x", kRootUsage), 2},
      {{"-help"}, "", ExecutionFailure("unknown shorthand flag: 'e' in -elp", kRootUsage), 2},
      {{"-h="}, "", ExecutionFailure("unknown shorthand flag: '=' in -=", kRootUsage), 2},
      {{"--help=maybe"},
       "",
       ExecutionFailure("invalid argument \"maybe\" for \"-h, --help\" flag: "
                        "ParseBool: parsing \"maybe\": invalid syntax",
                        kRootUsage),
       2},
      {{"--help="},
       "",
       ExecutionFailure("invalid argument \"\" for \"-h, --help\" flag: ParseBool: parsing \"\": invalid syntax",
                        kRootUsage),
       2},
      {{"---x"}, "", ExecutionFailure("bad flag syntax: ---x", kRootUsage), 2},
      {{"--=x"}, "", ExecutionFailure("bad flag syntax: --=x", kRootUsage), 2},
      {{"--version"}, "", ExecutionFailure("unknown flag: --version", kRootUsage), 2},
      {{"-v"}, "", ExecutionFailure("unknown shorthand flag: 'v' in -v", kRootUsage), 2},
      {{"list", "--foo"}, "", ExecutionFailure("unknown flag: --foo", kListUsage), 2},
      {{"list", "--no-descriptions"}, "", ExecutionFailure("unknown flag: --no-descriptions", kListUsage), 2},
      {{"completion", "bash", "--no-descriptions=maybe"},
       "",
       ExecutionFailure("invalid argument \"maybe\" for \"--no-descriptions\" flag: "
                        "ParseBool: parsing \"maybe\": invalid syntax",
                        ScriptUsage("bash")),
       2},
  });
}

// These commands are found, but their arguments are refused, so the text is that of an execution
// failure with the command's own usage, even where it says "unknown command". Of several surplus
// words only the first is named: "a" for "a b". The alias __completeNoDesc prints the usage of
// __complete.
TEST(CliScreens, ArgumentRuleErrors) {
  ExpectRuns({
      {{"completion", "bash", "extra"},
       "",
       ExecutionFailure("unknown command \"extra\" for \"orvo completion bash\"", ScriptUsage("bash")),
       2},
      {{"completion", "zsh", "a", "b"},
       "",
       ExecutionFailure("unknown command \"a\" for \"orvo completion zsh\"", ScriptUsage("zsh")),
       2},
      {{"__complete"}, "", ExecutionFailure("requires at least 1 arg(s), only received 0", kCompleteUsage), 2},
      {{"__completeNoDesc"}, "", ExecutionFailure("requires at least 1 arg(s), only received 0", kCompleteUsage), 2},
  });
}

// The answer goes to standard error, yet the status is 0. The usage is kRootUsageUnrun, without
// the flags section, because the root itself has not run. "__complete" counts as unknown here
// although it can be run.
TEST(CliScreens, UnknownHelpTopicSucceeds) {
  // Topics are shown in backquotes where possible. The argument "\x1b[1m" holds a real ESC byte,
  // while the expected text has a doubled backslash because the program prints the escape as
  // visible characters.
  ExpectRuns({
      {{"help", "foo"}, "", "Unknown help topic [`foo`]\n" + kRootUsageUnrun, 0},
      {{"help", "foo", "bar"}, "", "Unknown help topic [`foo` `bar`]\n" + kRootUsageUnrun, 0},
      {{"help", "a`b", "\x1b[1m"},
       "",  // backquote and ESC need double quotes
       "Unknown help topic [\"a`b\" \"\\x1b[1m\"]\n" + kRootUsageUnrun,
       0},
      {{"help", "__complete"}, "", "Unknown help topic [`__complete`]\n" + kRootUsageUnrun, 0},
  });
}

// With no arguments the root action shows help; with any positional one it prints nothing and
// succeeds. After "--" a word is no longer looked up as a command, so "-- list" does not run list.
// An empty word and a lone "-" are positional too.
TEST(CliScreens, RootActionWithPositionalArgumentsIsSilent) {
  ExpectRuns({
      {{"--", "list"}, "", "", 0},
      {{"--", "extra"}, "", "", 0},
      {{""}, "", "", 0},
      {{"-"}, "", "", 0},
      {{"", "-", "--", "x"}, "", "", 0},
  });
}

// The text that list prints is not fixed here: the first run serves as the reference, and the
// other forms must match it byte for byte.
TEST(CliScreens, ListIgnoresItsArgumentsAndAlias) {
  RunResult list = RunOrvo({"list"});
  EXPECT_EQ(list.status, 0);
  EXPECT_EQ(list.err, "");
  // The first element spells out its type because the bare braces after it give the loop nothing
  // to deduce one from. In the last case "-h" stands after "--", so it is an argument and the list
  // is printed, not the help.
  for (std::vector<std::string> args : {std::vector<std::string>{"l"}, {"list", "a", "b"}, {"l", "--", "-h"}}) {
    RunResult r = RunOrvo(args);
    EXPECT_EQ(r.out, list.out) << ::testing::PrintToString(args);
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(r.status, 0);
  }
}

}  // namespace
}  // namespace orvo::e2e
