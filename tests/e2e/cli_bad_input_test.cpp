// Arguments no one should type, through the real binary: each gets its
// answer, quoted so that no control character reaches the terminal.
#include <gtest/gtest.h>

#include <chrono>

#include "tests/e2e/cli_screens.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

using namespace screens;

TEST(CliBadInput, QuotedInEveryMessage) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  };
  // clang-format off
  const std::vector<Case> cases = {
      {{"\xd0"}, ResolutionFailure("unknown command \"\\xd0\" for \"orvo\""), 2},  // half a letter
      {{"\x1b[2J"}, ResolutionFailure("unknown command \"\\x1b[2J\" for \"orvo\""), 2},  // ESC
      {{"\x07\x08"}, ResolutionFailure("unknown command \"\\a\\b\" for \"orvo\""), 2},   // BEL, BS
      {{"\xc2\x9b" "1m"}, ResolutionFailure("unknown command \"\\u009b1m\" for \"orvo\""), 2},  // C1 CSI
      {{"список"}, ResolutionFailure("unknown command \"список\" for \"orvo\""), 2},  // Cyrillic as is
      {{"-\x1b"}, ExecutionFailure("unknown shorthand flag: '\\x1b' in -\\x1b", kRootUsage), 2},
      {{"-\xd1\x8f"}, ExecutionFailure("unknown shorthand flag: 'я' in -я", kRootUsage), 2},
      {{"list", "-ж"}, ExecutionFailure("unknown shorthand flag: 'ж' in -ж", kListUsage), 2},  // for -h
      {{"-\xd1"}, ExecutionFailure("unknown shorthand flag: '\\xd1' in -\\xd1", kRootUsage), 2},
      {{"--\x1b]0;pwned\x07"}, ExecutionFailure("unknown flag: --\\x1b]0;pwned\\a", kRootUsage), 2},
      {{"--help=\x1b"},
       ExecutionFailure("invalid argument \"\\x1b\" for \"-h, --help\" flag: "
                        "ParseBool: parsing \"\\x1b\": invalid syntax",
                        kRootUsage),
       2},
      {{"list", "--\xff"}, ExecutionFailure("unknown flag: --\\xff", kListUsage), 2},
      {{"help", "\x1b", "\xff", "\t"}, "Unknown help topic [\"\\x1b\" \"\\xff\" `\t`]\n" + kRootUsageUnrun, 0},
      {{"--", "\x1b\xff"}, "", 0},
  };
  // clang-format on
  for (const Case& c : cases) {
    RunResult r = RunOrvo(c.args);
    // Prints the arguments in escaped form, so a failure message does not send their control bytes
    // to the test log.
    const std::string label = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.out, "") << label;
    EXPECT_EQ(r.err, c.err) << label;
    EXPECT_EQ(r.status, c.status) << label;
  }
}

// One argument may hold at most 128 KiB on Linux, terminator included.
const std::size_t kLongest = 128 * 1024 - 1;

TEST(CliBadInput, LongestArgumentTheSystemPasses) {
  const std::string word(kLongest, 'w');
  RunResult r = RunOrvo({word});
  EXPECT_EQ(r.err, ResolutionFailure("unknown command \"" + word + "\" for \"orvo\""));
  EXPECT_EQ(r.status, 2);

  // Each byte becomes the four characters \x01, so the quoted word grows to 524284 characters,
  // four times the longest argument.
  RunResult escapes = RunOrvo({"help", std::string(kLongest, '\x01')});
  std::string quoted;
  for (std::size_t i = 0; i < kLongest; ++i) quoted += "\\x01";
  EXPECT_EQ(escapes.err, "Unknown help topic [\"" + quoted + "\"]\n" + kRootUsageUnrun);
  EXPECT_EQ(escapes.status, 0);

  // The dash uses one byte of the limit, leaving 131070 letters. They are read as a group of `-h`
  // shorthands, and the help screen still appears once.
  RunResult flags = RunOrvo({"-" + std::string(kLongest - 1, 'h')});
  EXPECT_EQ(flags.out, kRootHelp);
  EXPECT_EQ(flags.status, 0);
}

TEST(CliBadInput, HundredThousandArguments) {
  const auto start = std::chrono::steady_clock::now();
  std::vector<std::string> words(100000, "x");
  RunResult unknown = RunOrvo(words);
  EXPECT_EQ(unknown.err, ResolutionFailure("unknown command \"x\" for \"orvo\""));
  EXPECT_EQ(unknown.status, 2);

  words[0] = "list";
  RunResult list = RunOrvo(words);
  EXPECT_EQ(list.out, RunOrvo({"list"}).out);
  EXPECT_EQ(list.status, 0);

  words[0] = "help";
  std::string topics = "[";
  for (std::size_t i = 1; i < words.size(); ++i) topics += i == 1 ? "`x`" : " `x`";
  RunResult help = RunOrvo(words);
  EXPECT_EQ(help.err, "Unknown help topic " + topics + "]\n" + kRootUsageUnrun);
  EXPECT_EQ(help.status, 0);

  RunResult flags = RunOrvo(std::vector<std::string>(100000, "-h"));
  EXPECT_EQ(flags.out, kRootHelp);
  EXPECT_EQ(flags.status, 0);
  // Loose, for a sanitizer build on a heavily loaded machine: a guard
  // against a cost that grows with the square of the arguments (10^10
  // steps), not a measure of speed.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::minutes(5));
}

}  // namespace
}  // namespace orvo::e2e
