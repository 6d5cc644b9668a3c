// What happens when standard output or error cannot take the program's
// text: a full device, a closed descriptor, a reader that went away.
#include <gtest/gtest.h>

#include <unistd.h>
#include <csignal>
#include <cstdlib>

#include "tests/e2e/cli_screens.h"
#include "tests/support/files.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

using namespace screens;

const std::string kNoSpace = "Error: writing standard output: No space left on device\n";
const std::string kBadFd = "Error: writing standard output: Bad file descriptor\n";

RunResult RunWith(std::vector<std::string> args, RunOptions options) {
  options.args = std::move(args);
  return RunProcess(options);
}

RunOptions FullDevice() {
  RunOptions options;
  options.stdoutPath = "/dev/full";
  return options;
}

TEST(CliOutput, FullDeviceIsReportedAndFailsTheRun) {
  struct Case {
    std::vector<std::string> args;
    std::string err;
    int status;
  };
  const std::vector<Case> cases = {
      {{"list"}, kNoSpace, 1},
      {{"--help"}, kNoSpace, 1},
      {{}, kNoSpace, 1},  // the root help screen, then the early exit
      {{"help", "list"}, kNoSpace, 1},
      {{"__complete", ""}, "Completion ended with directive: ShellCompDirectiveNoFileComp\n" + kNoSpace, 1},
      // The script command reports its own failure; it is not repeated.
      {{"completion", "bash"},
       ExecutionFailure("writing standard output: No space left on device", ScriptUsage("bash")),
       2},
      // A run that failed anyway keeps its status; nothing was written to fail.
      {{"lst"}, ResolutionFailure("unknown command \"lst\" for \"orvo\"\n\nDid you mean this?\n\tlist\n"), 2},
      {{"help", "foo"}, "Unknown help topic [`foo`]\n" + kRootUsageUnrun, 0},
      {{""}, "", 0},
  };
  for (const Case& c : cases) {
    RunResult r = RunWith(c.args, FullDevice());
    const std::string label = ::testing::PrintToString(c.args);
    EXPECT_EQ(r.err, c.err) << label;
    EXPECT_EQ(r.status, c.status) << label;
  }
}

TEST(CliOutput, ClosedStdoutIsABadDescriptorNotACrash) {
  RunOptions closed;
  closed.closeStdout = true;
  EXPECT_EQ(RunWith({"list"}, closed).err, kBadFd);
  EXPECT_EQ(RunWith({"list"}, closed).status, 1);
  RunResult help = RunWith({}, closed);
  EXPECT_EQ(help.err, kBadFd);
  EXPECT_EQ(help.status, 1);
  RunResult silent = RunWith({"--", "x"}, closed);  // writes nothing, so nothing failed
  EXPECT_EQ(silent.err, "");
  EXPECT_EQ(silent.status, 0);
}

TEST(CliOutput, ClosedStderrLosesOnlyTheMessages) {
  RunOptions closed;
  closed.closeStderr = true;
  RunResult failed = RunWith({"lst"}, closed);
  EXPECT_EQ(failed.status, 2);
  EXPECT_EQ(failed.signal, 0);
  RunResult help = RunWith({"--help"}, closed);
  EXPECT_EQ(help.out, kRootHelp);
  EXPECT_EQ(help.status, 0);
}

class DebugFile : public ::testing::Test {
 protected:
  std::string contents() const { return ReadFile(path); }
  ScratchDir dir{"orvo-cli-output"};
  std::string path = (dir.path / "debug.txt").string();
};

// With a standard stream closed, the debug file must not be opened in its
// place and receive the answer or the diagnostics.
TEST_F(DebugFile, ClosedStreamsAreNotTakenOverByTheDebugFile) {
  const std::string kDebugLine = "[Debug] [Error] unable to find a command for arguments: [xyz]\n";
  RunOptions noStderr;
  noStderr.closeStderr = true;
  noStderr.env = {{"BASH_COMP_DEBUG_FILE", path}};
  RunResult r = RunWith({"__complete", "xyz", ""}, noStderr);
  EXPECT_EQ(r.out, ":0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(contents(), kDebugLine);

  ::unlink(path.c_str());
  RunOptions noStdout;
  noStdout.closeStdout = true;
  noStdout.env = {{"BASH_COMP_DEBUG_FILE", path}};
  r = RunWith({"__complete", "xyz", ""}, noStdout);
  EXPECT_EQ(contents(), kDebugLine);
  EXPECT_EQ(r.err, kDebugLine + "Completion ended with directive: ShellCompDirectiveDefault\n" + kBadFd);
  EXPECT_EQ(r.status, 1);
}

TEST(CliOutput, BrokenPipeEndsQuietly) {
  for (std::vector<std::string> args : {std::vector<std::string>{"list"}, {"--help"}, {}, {"completion", "bash"}}) {
    const std::string label = ::testing::PrintToString(args);
    RunOptions pipe;
    pipe.stdoutBrokenPipe = true;
    RunResult killed = RunWith(args, pipe);
    EXPECT_EQ(killed.signal, SIGPIPE) << label;
    EXPECT_EQ(killed.err, "") << label;

    // With SIGPIPE ignored the write fails with EPIPE: no message, no success.
    pipe.ignoreSigpipe = true;
    RunResult ignored = RunWith(args, pipe);
    EXPECT_EQ(ignored.signal, 0) << label;
    EXPECT_EQ(ignored.err, "") << label;
    EXPECT_EQ(ignored.status, 1) << label;
  }
}

}  // namespace
}  // namespace orvo::e2e
