#pragma once

#include <sys/types.h>

#include <string>
#include <utility>
#include <vector>

namespace orvo::e2e {

// How to start one process for an end-to-end test. The child gets a clean
// environment holding only `env`; nothing of the test runner's environment
// (CI, TERM, NO_COLOR ...) leaks in.
struct RunOptions {
  std::vector<std::string> args;                         // after the program name
  std::vector<std::pair<std::string, std::string>> env;  // the whole environment
  std::string program = ORVO_BINARY;                     // path of the executable
  std::string argv0;                                     // empty: same as program

  // Standard output on the slave side of a pseudo-terminal in raw mode, so the
  // bytes arrive exactly as written (no CR before LF). Standard error stays a pipe.
  bool stdoutTerminal = false;
  // Above 0: standard input is a pseudo-terminal this many columns wide
  // (24 rows). Otherwise standard input is /dev/null, or `stdinText` on a pipe.
  int stdinColumns = 0;
  std::string stdinText;

  // Standard output sent to this file instead (for example "/dev/full").
  std::string stdoutPath;
  // Start the child with standard output or standard error closed.
  bool closeStdout = false;
  bool closeStderr = false;
  // Take standard output from a pipe whose reader has gone away (a closed
  // `| head`); SIGPIPE is left at its default unless `ignoreSigpipe`.
  bool stdoutBrokenPipe = false;
  bool ignoreSigpipe = false;

  // Above 0: the child runs as this user id, with the group id of the same
  // number and no supplementary groups, as a user without root's powers.
  uid_t user = 0;
  // Above 0: the child's limit on processes (RLIMIT_NPROC, soft and hard),
  // which counts every process and thread of its user.
  long maxProcesses = 0;
  // Not empty: the child sees this file as /etc/hosts (bound over it in a
  // mount namespace of the child's own), to name an address of the test's.
  std::string hostsFile;

  int timeoutSeconds = 30;  // the child is killed after this long
};

// ORVO_TIMEOUT, in seconds, for a run whose hosts should all answer: far
// beyond what a healthy host needs even on a heavily loaded machine, so that
// only a host that never answers meets it. Such a run's timeoutSeconds
// leaves room above it.
inline constexpr int kRoomyDeadlineSeconds = 60;

struct RunResult {
  std::string out;  // standard output (empty when redirected or closed)
  std::string err;  // standard error
  int status = -1;  // exit status, when the child exited
  int signal = 0;   // the signal that ended the child, or 0
  bool timedOut = false;
};

RunResult RunProcess(const RunOptions& options);

// Shorthand: run the binary with these arguments and an empty environment.
RunResult RunOrvo(std::vector<std::string> args);

// The repository's source directory, for fixtures and scripts.
std::string SourceDir();

}  // namespace orvo::e2e
