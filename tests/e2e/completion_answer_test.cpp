// Completion answers as the shell scripts receive them: `orvo __complete`
// run as a process, standard output and standard error byte for byte.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

const std::string kNoFile = "Completion ended with directive: ShellCompDirectiveNoFileComp\n";
const std::string kDefault = "Completion ended with directive: ShellCompDirectiveDefault\n";

RunResult Complete(std::vector<std::string> args, std::vector<std::pair<std::string, std::string>> env = {}) {
  RunOptions options;
  options.args = std::move(args);
  options.env = std::move(env);
  return RunProcess(options);
}

struct AnswerCase {
  std::vector<std::string> args;
  std::string out;
  std::string err;
};

// Every case answers with status 0: a request that cannot be completed is not
// a failed run.
void ExpectAnswers(const std::vector<AnswerCase>& cases) {
  for (const AnswerCase& c : cases) {
    RunResult result = Complete(c.args);
    // Cut: one case holds a 100,000-byte word.
    std::string label = ::testing::PrintToString(c.args).substr(0, 80);
    EXPECT_EQ(result.out, c.out) << label;
    EXPECT_EQ(result.err, c.err) << label;
    EXPECT_EQ(result.status, 0) << label;
  }
}

// Each name and its description are separated by a tab (\t).
TEST(CompletionAnswer, AnswersEachRequestOnTheRightStream) {
  const std::vector<AnswerCase> cases = {
      {{"__complete", ""}, "help\tHelp about any command\nlist\tВывод списка\n:4\n", kNoFile},
      {{"__completeNoDesc", ""}, "help\nlist\n:4\n", kNoFile},
      {{"__complete", "l"}, "list\tВывод списка\n:4\n", kNoFile},
      {{"__complete", "h"}, "help\tHelp about any command\n:4\n", kNoFile},
      {{"__complete", "x"}, ":4\n", kNoFile},
      {{"__complete", "-"}, "--help\thelp for orvo\n-h\thelp for orvo\n:4\n", kNoFile},
      {{"__complete", "--"}, "--help\thelp for orvo\n:4\n", kNoFile},
      {{"__complete", "list", ""}, ":0\n", kDefault},
      {{"__complete", "l", ""}, ":0\n", kDefault},
      {{"__complete", "list", "-"}, "--help\thelp for list\n-h\thelp for list\n:4\n", kNoFile},
      {{"__complete", "help", ""}, "help\tHelp about any command\nlist\tВывод списка\n:4\n", kNoFile},
      {{"__complete", "help", "li"}, "list\tВывод списка\n:4\n", kNoFile},
      {{"__complete", "help", "list", ""}, ":4\n", kNoFile},
      {{"__complete", "completion", ""},
       "bash\tGenerate the autocompletion script for bash\n"
       "fish\tGenerate the autocompletion script for fish\n"
       "powershell\tGenerate the autocompletion script for powershell\n"
       "zsh\tGenerate the autocompletion script for zsh\n:4\n",
       kNoFile},
      {{"__complete", "completion", "zsh", "-"},
       "--help\thelp for zsh\n-h\thelp for zsh\n--no-descriptions\tdisable completion descriptions\n:4\n",
       kNoFile},
      {{"__complete", "completion", "zsh", "--no-descriptions", "-"},
       "--help\thelp for zsh\n-h\thelp for zsh\n:4\n",
       kNoFile},
      // A help flag already given leaves nothing to complete.
      {{"__complete", "list", "-h", ""}, ":4\n", kNoFile},
      // After "--" no flag names are offered.
      {{"__complete", "list", "--", "-"}, ":0\n", kDefault},
      // A word typed after the command: no subcommands to offer.
      {{"__complete", "completion", "zsh", ""}, ":4\n", kNoFile},
  };
  ExpectAnswers(cases);
}

TEST(CompletionAnswer, ReportsFailuresBesideAnAnswerAndSucceeds) {
  const std::vector<AnswerCase> cases = {
      {{"__complete", "xyz", ""}, ":0\n", "[Debug] [Error] unable to find a command for arguments: [xyz]\n" + kDefault},
      {{"__complete", "xyz", "abc", "-"},
       ":0\n",
       "[Debug] [Error] unable to find a command for arguments: [xyz abc]\n" + kDefault},
      {{"__complete", "list", "--foo", ""},
       ":0\n",
       "[Debug] [Error] Error while parsing flags from args [--foo]: unknown flag: --foo\n" + kDefault},
      {{"__complete", "--bad=", ""},
       ":0\n",
       "[Debug] [Error] Error while parsing flags from args [--bad=]: unknown flag: --bad\n" + kDefault},
      {{"__complete", "list", "--color="},
       ":0\n",
       "[Debug] [Error] Subcommand 'list' does not support flag 'color'\n" + kDefault},
      {{"__complete", "-x="}, ":0\n", "[Debug] [Error] Subcommand 'orvo' does not support flag 'x'\n" + kDefault},
      // A shorthand typed on a Cyrillic layout is named whole, not by its last byte.
      {{"__complete", "-ж="}, ":0\n", "[Debug] [Error] Subcommand 'orvo' does not support flag 'ж'\n" + kDefault},
      {{"__complete", "list", "-ж", ""},
       ":0\n",
       "[Debug] [Error] Error while parsing flags from args [-ж]: unknown shorthand flag: 'ж' in -ж\n" + kDefault},
  };
  ExpectAnswers(cases);
}

// Only a boolean text meaning false turns descriptions off; the program's
// own variable wins over the fixed-prefix one unless it is empty.
TEST(CompletionAnswer, DescriptionsFollowTheEnvironment) {
  const std::string with = "help\tHelp about any command\nlist\tВывод списка\n:4\n";
  const std::string without = "help\nlist\n:4\n";
  struct Case {
    std::vector<std::pair<std::string, std::string>> env;
    std::string out;
  };
  const std::vector<Case> cases = {
      {{}, with},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", "false"}}, without},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", "0"}}, without},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", "F"}}, without},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", "f"}}, without},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", "FALSE"}}, without},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", "False"}}, without},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", "true"}}, with},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", "no"}}, with},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", "off"}}, with},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", "fAlse"}}, with},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", " false"}}, with},
      {{{"ORVO_COMPLETION_DESCRIPTIONS", ""}}, with},
      {{{"CMDLINE_COMPLETION_DESCRIPTIONS", "false"}}, without},
      {{{"CMDLINE_COMPLETION_DESCRIPTIONS", "0"}, {"ORVO_COMPLETION_DESCRIPTIONS", ""}}, without},
      {{{"CMDLINE_COMPLETION_DESCRIPTIONS", "0"}, {"ORVO_COMPLETION_DESCRIPTIONS", "1"}}, with},
      {{{"CMDLINE_COMPLETION_DESCRIPTIONS", "1"}, {"ORVO_COMPLETION_DESCRIPTIONS", "0"}}, without},
      // Lower case names are other variables.
      {{{"orvo_completion_descriptions", "false"}}, with},
  };
  for (const Case& c : cases) {
    RunResult result = Complete({"__complete", ""}, c.env);
    EXPECT_EQ(result.out, c.out) << ::testing::PrintToString(c.env);
    EXPECT_EQ(result.err, kNoFile) << ::testing::PrintToString(c.env);
  }
}

TEST(CompletionAnswer, DebugFileIsCreatedAndAppendedTo) {
  ScratchDir dir("orvo-complete");
  std::string log = (dir.path / "debug.log").string();
  ::umask(022);

  RunResult first = Complete({"__complete", "xyz", ""}, {{"BASH_COMP_DEBUG_FILE", log}});
  EXPECT_EQ(first.status, 0);
  EXPECT_EQ(first.out, ":0\n");
  struct stat info {};
  ASSERT_EQ(::stat(log.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
  EXPECT_EQ(ReadFile(log), "[Debug] [Error] unable to find a command for arguments: [xyz]\n");

  RunResult second = Complete({"__complete", "list", "--foo", ""}, {{"BASH_COMP_DEBUG_FILE", log}});
  EXPECT_EQ(second.status, 0);
  const std::string both =
      "[Debug] [Error] unable to find a command for arguments: [xyz]\n"
      "[Debug] [Error] Error while parsing flags from args [--foo]: unknown flag: --foo\n";
  EXPECT_EQ(ReadFile(log), both);

  // An answer without an error leaves the file as it was.
  RunResult quiet = Complete({"__complete", ""}, {{"BASH_COMP_DEBUG_FILE", log}});
  EXPECT_EQ(quiet.status, 0);
  EXPECT_EQ(ReadFile(log), both);
}

TEST(CompletionAnswer, DebugFileThatCannotBeOpenedIsLeftOut) {
  ScratchDir scratch("orvo-complete");
  const std::string dir = scratch.path.string();
  for (const std::string& path : {dir + "/missing/debug.log", dir, std::string()}) {
    RunResult result = Complete({"__complete", "xyz", ""}, {{"BASH_COMP_DEBUG_FILE", path}});
    EXPECT_EQ(result.status, 0) << path;
    EXPECT_EQ(result.out, ":0\n") << path;
    EXPECT_EQ(result.err, "[Debug] [Error] unable to find a command for arguments: [xyz]\n" + kDefault) << path;
  }
}

// Opening a named pipe waits for a reader: with none, the pipe is a file that
// cannot be opened, rather than a completion that never ends; with one, it
// gets the line.
TEST(CompletionAnswer, DebugFileThatIsAPipeNeverHoldsTheAnswer) {
  ScratchDir scratch("orvo-complete");
  std::string fifo = (scratch.path / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  RunOptions options;
  options.args = {"__complete", "xyz", ""};
  options.env = {{"BASH_COMP_DEBUG_FILE", fifo}};
  options.timeoutSeconds = 10;

  RunResult alone = RunProcess(options);
  EXPECT_FALSE(alone.timedOut);
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.out, ":0\n");
  EXPECT_EQ(alone.err, "[Debug] [Error] unable to find a command for arguments: [xyz]\n" + kDefault);

  int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  ASSERT_GE(reader, 0);
  RunResult read = RunProcess(options);
  EXPECT_FALSE(read.timedOut);
  EXPECT_EQ(read.status, 0);
  EXPECT_EQ(read.out, ":0\n");
  char buffer[256];
  ssize_t n = ::read(reader, buffer, sizeof buffer);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<size_t>(n) : 0),
            "[Debug] [Error] unable to find a command for arguments: [xyz]\n");
  ::close(reader);
}

// /dev/full opens but takes no text: the process ends at once, status 1,
// before any answer is written.
TEST(CompletionAnswer, DebugFileThatCannotBeWrittenEndsTheProcess) {
  RunResult result = Complete({"__complete", "xyz", ""}, {{"BASH_COMP_DEBUG_FILE", "/dev/full"}});
  EXPECT_EQ(result.status, 1);
  EXPECT_EQ(result.out, "");
  EXPECT_EQ(result.err,
            "[Debug] [Error] unable to find a command for arguments: [xyz]\n"
            "Error: No space left on device\n");
}

// Without an error the debug file is not opened at all.
TEST(CompletionAnswer, DebugFileIsOnlyOpenedForAnError) {
  RunResult result = Complete({"__complete", ""}, {{"BASH_COMP_DEBUG_FILE", "/dev/full"}});
  EXPECT_EQ(result.status, 0);
  EXPECT_EQ(result.out, "help\tHelp about any command\nlist\tВывод списка\n:4\n");
}

// Words typed on a command line reach the answer as text: control
// characters, invalid UTF-8 and shell syntax change nothing but the list.
TEST(CompletionAnswer, OddWordsGetAnOrdinaryAnswer) {
  const std::vector<AnswerCase> cases = {
      {{"__complete", "$(touch x)"}, ":4\n", kNoFile},
      {{"__complete", "l\xff"}, ":4\n", kNoFile},         // \xff: not UTF-8
      {{"__complete", "\x1b[31m"}, ":4\n", kNoFile},      // \x1b: escape
      {{"__complete", "help", "l\nx"}, ":4\n", kNoFile},  // \n in the word
      // Near the largest single argument the kernel passes (128 KiB).
      {{"__complete", std::string(100000, 'l')}, ":4\n", kNoFile},
  };
  ExpectAnswers(cases);
}

}  // namespace
}  // namespace orvo::e2e
