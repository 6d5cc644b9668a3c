// The end-to-end harness itself: later tests trust it to show the program's
// bytes unchanged, on the streams and terminals it was asked for.
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

// Options come in by value: program and args are replaced here, while the caller's stream,
// terminal and environment settings stay in force.
RunResult Shell(const std::string& script, RunOptions options = {}) {
  options.program = "/bin/sh";
  options.args = {"-c", script};
  return RunProcess(options);
}

TEST(Harness, SeparatesStreamsAndStatus) {
  RunResult r = Shell("printf 'out\\n'; printf 'err\\n' >&2; exit 3");
  EXPECT_EQ(r.out, "out\n");
  EXPECT_EQ(r.err, "err\n");
  EXPECT_EQ(r.status, 3);
  EXPECT_EQ(r.signal, 0);
}

TEST(Harness, EnvironmentHoldsOnlyWhatWasGiven) {
  RunOptions options;
  options.program = "/usr/bin/env";
  options.env = {{"ONLY", "this"}};
  RunResult r = RunProcess(options);
  // env prints its whole environment, so a single inherited variable would add a line and fail
  // this.
  EXPECT_EQ(r.out, "ONLY=this\n");
}

TEST(Harness, TerminalOnStdoutPassesBytesRaw) {
  RunOptions options;
  options.stdoutTerminal = true;
  RunResult r = Shell("test -t 1 && printf 'a\\nb\\033[0m'", options);
  EXPECT_EQ(r.out, "a\nb\x1b[0m");  // no CR added before the LF
  EXPECT_EQ(r.status, 0);
}

TEST(Harness, StdoutIsAPipeByDefault) {
  RunResult r = Shell("test -t 1 || printf pipe");
  EXPECT_EQ(r.out, "pipe");
}

TEST(Harness, TerminalOnStdinHasTheGivenWidth) {
  RunOptions options;
  options.stdinColumns = 37;
  RunResult r = Shell("stty size", options);
  // stty prints rows before columns: 37 is the width asked for, 24 the terminal's height.
  EXPECT_EQ(r.out, "24 37\n");
}

TEST(Harness, ClosedAndRedirectedStreams) {
  RunOptions closed;
  closed.closeStdout = true;
  // The shell turns a failed write into 9, a status that a printf that worked would not give.
  EXPECT_EQ(Shell("printf x 2>/dev/null || exit 9", closed).status, 9);

  RunOptions full;
  // /dev/full opens normally, then fails each write for lack of space.
  full.stdoutPath = "/dev/full";
  EXPECT_NE(Shell("printf x", full).status, 0);

  RunOptions broken;
  broken.stdoutBrokenPipe = true;
  // echo is built into the shell, so SIGPIPE ends the very process RunProcess started and shows as
  // a signal, not as an exit status.
  RunResult r = Shell("echo x; echo y", broken);
  EXPECT_EQ(r.signal, SIGPIPE);
}

TEST(Harness, StdinText) {
  RunOptions options;
  options.stdinText = "hello";
  EXPECT_EQ(Shell("cat", options).out, "hello");
  // More than a pipe holds, both ways: written while the output is read.
  options.stdinText = std::string(1 << 20, 'i');
  RunResult r = Shell("cat", options);
  EXPECT_EQ(r.out, options.stdinText);
  EXPECT_EQ(r.status, 0);
}

// A child that ends without reading its input (at once, or after 1 MiB of
// output of its own) costs the test nothing: the harness runs in a process
// of its own here, with SIGPIPE at its default, and must exit normally.
TEST(HarnessDeathTest, AChildThatEndsWithoutReadingItsInputDoesNotKillTheTest) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  for (const char* script : {"exit 4", "head -c 1048576 /dev/zero; exit 4"}) {
    EXPECT_EXIT(
        {
          ::signal(SIGPIPE, SIG_DFL);
          RunOptions options;
          options.stdinText = std::string(1 << 20, 'i');
          for (int i = 0; i < 20; ++i) {
            const RunResult r = Shell(script, options);
            if (r.status != 4) std::_Exit(1);
          }
          std::_Exit(0);
        },
        ::testing::ExitedWithCode(0), "")
        << script;
  }
}

}  // namespace
}  // namespace orvo::e2e
