#include "cmd/cli.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>

#include "cmd/list.h"
#include "cmdline/help.h"
#include "cmdline/output_failure.h"
#include "cmdline/run.h"
#include "internal/output/exit.h"
#include "internal/output/sink.h"

namespace orvo::cmd {
namespace {

// Carries an early end of the process back to Run, so that the in-process
// entry returns a status instead of ending the process under its caller.
struct EarlyExit {
  int status;
};

[[noreturn]] void throwEarlyExit(int status) { throw EarlyExit{status}; }

// Set once the output failure has been reported in this run.
bool& failureReported() {
  static bool reported = false;
  return reported;
}

void rootAction(cmdline::Command& command, const std::vector<std::string>& args) {
  // Words the parser does not take as commands ("--" and after, "", "-")
  // are accepted and ignored.
  if (!args.empty()) return;
  cmdline::WriteHelp(command);
  output::Exit(FinishStatus(0));
}

}  // namespace

std::unique_ptr<cmdline::Command> NewRootCmd() {
  auto root = std::make_unique<cmdline::Command>();
  root->use = "orvo";
  root->shortDescription = "Интерфейс командной строки";
  root->action = rootAction;
  root->completionOptions.hiddenDefaultCmd = true;
  root->owned.push_back(list());
  cmdline::AddChild(*root, *root->owned.back());
  return root;
}

cmdline::Command& RootCmd() {
  static std::unique_ptr<cmdline::Command> root = NewRootCmd();
  return *root;
}

int FinishStatus(int status, const cmdline::Error& reported) {
  const output::Sink& out = output::Stdout();
  if (out.capture != nullptr || out.error == 0) return status;
  const int failed = status == 0 ? 1 : status;
  if (failureReported()) return failed;
  failureReported() = true;
  // A reader that went away wanted no more: end as quietly as a filter
  // killed by the broken pipe would.
  if (out.error == EPIPE) return failed;
  const std::string text = cmdline::StdoutFailureText(out.error);
  if (!reported || *reported != text) output::Write(output::Stderr(), "Error: " + text + "\n");
  return failed;
}

int Run(cmdline::Command& root, std::vector<std::string> args) {
  failureReported() = false;
  output::Stdout().error = 0;
  output::Stderr().error = 0;
  const output::ExitHandler previous = output::SetExitHandler(throwEarlyExit);
  int status = 0;
  try {
    cmdline::RunResult result = cmdline::RunCommandLine(root, std::move(args));
    if (result.error) {
      output::Write(output::Stderr(), *result.error + "\n");
      status = 2;
    }
    status = FinishStatus(status, result.error);
  } catch (const EarlyExit& exit) {
    status = FinishStatus(exit.status);
  }
  output::SetExitHandler(previous);
  return status;
}

int Run(std::vector<std::string> args) {
  std::unique_ptr<cmdline::Command> root = NewRootCmd();
  return Run(*root, std::move(args));
}

void PrepareStandardStreams() {
  for (int fd = 0; fd <= 2; ++fd) {
    if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
    // The lowest free descriptor is `fd` itself, since those below it are open.
    int opened = ::open("/dev/null", O_RDWR);
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
    if (fd == 1) output::Stdout().fd = -1;
    if (fd == 2) output::Stderr().fd = -1;
  }
}

void Execute(int argc, char** argv) {
  PrepareStandardStreams();
  std::vector<std::string> args;
  if (argc > 1) args.assign(argv + 1, argv + argc);
  const int status = Run(RootCmd(), std::move(args));
  if (status != 0) output::Exit(status);
}

}  // namespace orvo::cmd
