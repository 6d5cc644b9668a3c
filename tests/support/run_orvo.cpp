#include "tests/support/run_orvo.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#if defined(__APPLE__)
#include <util.h>  // openpty
#else
#include <pty.h>
#endif
#include <grp.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#if defined(__linux__)
#include <sched.h>
#include <sys/mount.h>
#endif
#include <termios.h>
#include <unistd.h>
#include <string>

#include "tests/support/clock.h"

namespace orvo::e2e {
namespace {

struct Pipe {
  int read = -1;
  int write = -1;
};

Pipe makePipe() {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  // Close-on-exec, so that a child holds only the ends it was given.
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  return {fds[0], fds[1]};
}

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// write(2) to a pipe whose reader may be gone: a child that exits without
// reading all of its input is no reason for the test to die of SIGPIPE. The
// signal is blocked for the write, and the one the write raised is taken
// back before it is unblocked; the write then fails with EPIPE.
ssize_t writeWithoutSigpipe(int fd, const char* data, size_t size) {
  sigset_t pipeSignal;
  sigset_t before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  const ssize_t n = ::write(fd, data, size);
  const int error = errno;
  if (n < 0 && error == EPIPE) {
    const struct timespec now {};
    while (::sigtimedwait(&pipeSignal, nullptr, &now) < 0 && errno == EINTR) {
    }
  }
  pthread_sigmask(SIG_SETMASK, &before, nullptr);
  errno = error;
  return n;
}

// A pseudo-terminal pair; the slave side is what the child sees.
struct Pty {
  int master = -1;
  int slave = -1;
};

Pty makePty(int columns, bool raw) {
  Pty pty;
  struct winsize size {};
  size.ws_col = static_cast<unsigned short>(columns > 0 ? columns : 80);
  size.ws_row = 24;
  if (::openpty(&pty.master, &pty.slave, nullptr, nullptr, &size) != 0) std::abort();
  if (raw) {
    // Raw mode keeps the terminal driver from turning LF into CR LF, so the
    // test sees the program's bytes unchanged.
    struct termios attrs {};
    ::tcgetattr(pty.slave, &attrs);
    ::cfmakeraw(&attrs);
    ::tcsetattr(pty.slave, TCSANOW, &attrs);
  }
  ::fcntl(pty.master, F_SETFD, FD_CLOEXEC);
  ::fcntl(pty.slave, F_SETFD, FD_CLOEXEC);
  return pty;
}

// A line on standard error and the status a shell gives a command it could
// not run: the test then sees why.
[[noreturn]] void failChild(const char* why) {
  (void)!::write(STDERR_FILENO, why, std::strlen(why));
  ::_exit(126);
}

// The child's world as the options ask: its /etc/hosts, its user, its limit
// on processes. In the child, between fork and exec.
void setUpChild(const RunOptions& options) {
  if (!options.hostsFile.empty()) {
#if defined(__linux__)
    // Private first, so that the bind mount stays in this namespace.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount(options.hostsFile.c_str(), "/etc/hosts", nullptr, MS_BIND, nullptr) != 0)
      failChild("test harness: cannot bind the hosts file over /etc/hosts\n");
#else
    failChild("test harness: a hosts file of the test's own needs Linux\n");
#endif
  }
  if (options.maxProcesses > 0) {
    const struct rlimit limit = {static_cast<rlim_t>(options.maxProcesses), static_cast<rlim_t>(options.maxProcesses)};
    if (::setrlimit(RLIMIT_NPROC, &limit) != 0) failChild("test harness: cannot set the limit on processes\n");
  }
  if (options.user > 0) {
    const gid_t group = static_cast<gid_t>(options.user);
    // As root, each of these sets the real, effective and saved ids alike.
    if (::setgroups(0, nullptr) != 0 || ::setgid(group) != 0 || ::setuid(options.user) != 0)
      failChild("test harness: cannot become the user\n");
  }
}

// Runs in the child between fork and exec: only async-signal-safe calls.
[[noreturn]] void execChild(const RunOptions& options, const char* path, char* const* argv, char* const* envp, int in,
                            int out, int err) {
  // Place the three descriptors first on high numbers so that dup2 onto 0-2
  // cannot clobber one that is still needed.
  int fds[3] = {in, out, err};
  for (int& fd : fds) {
    if (fd >= 0) fd = ::fcntl(fd, F_DUPFD, 10);
  }
  for (int target = 0; target < 3; ++target) {
    if (fds[target] >= 0) {
      ::dup2(fds[target], target);
    } else {
      ::close(target);
    }
  }
  for (int& fd : fds) {
    if (fd >= 0) ::close(fd);
  }
  signal(SIGPIPE, options.ignoreSigpipe ? SIG_IGN : SIG_DFL);
  setUpChild(options);
  ::execve(path, argv, envp);
  ::_exit(127);
}

}  // namespace

RunResult RunProcess(const RunOptions& options) {
  RunResult result;

  std::vector<std::string> argStrings;
  argStrings.push_back(options.program);
  for (const auto& arg : options.args) argStrings.push_back(arg);
  std::vector<char*> argv;
  for (auto& arg : argStrings) argv.push_back(arg.data());
  argv.push_back(nullptr);
  std::string argv0 = options.argv0.empty() ? options.program : options.argv0;

  std::vector<std::string> envStrings;
  for (const auto& [name, value] : options.env) envStrings.push_back(name + "=" + value);
  std::vector<char*> envp;
  for (auto& entry : envStrings) envp.push_back(entry.data());
  envp.push_back(nullptr);

  // Standard input.
  int childIn = -1;
  int stdinWriter = -1;
  Pty inPty;
  if (options.stdinColumns > 0) {
    inPty = makePty(options.stdinColumns, false);
    childIn = inPty.slave;
  } else if (!options.stdinText.empty()) {
    Pipe p = makePipe();
    childIn = p.read;
    stdinWriter = p.write;
  } else {
    childIn = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  }

  // Standard output.
  int childOut = -1;
  int outReader = -1;
  Pty outPty;
  if (options.closeStdout) {
    childOut = -1;
  } else if (!options.stdoutPath.empty()) {
    childOut = ::open(options.stdoutPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  } else if (options.stdoutTerminal) {
    outPty = makePty(80, true);
    childOut = outPty.slave;
    outReader = outPty.master;
  } else if (options.stdoutBrokenPipe) {
    Pipe p = makePipe();
    closeFd(p.read);
    childOut = p.write;
  } else {
    Pipe p = makePipe();
    childOut = p.write;
    outReader = p.read;
  }

  // Standard error.
  int childErr = -1;
  int errReader = -1;
  if (!options.closeStderr) {
    Pipe p = makePipe();
    childErr = p.write;
    errReader = p.read;
  }

  std::string execPath = options.program;
  // argv[0] as the child sees it may differ from the path that is executed.
  std::vector<char*> childArgv = argv;
  childArgv[0] = argv0.data();

  pid_t pid = ::fork();
  if (pid < 0) std::abort();
  if (pid == 0) {
    execChild(options, execPath.c_str(), childArgv.data(), envp.data(), childIn, childOut, childErr);
  }

  // The parent keeps only its own ends.
  closeFd(childIn);
  closeFd(childOut);
  closeFd(childErr);
  if (inPty.slave >= 0) inPty.slave = -1;    // closed above as childIn
  if (outPty.slave >= 0) outPty.slave = -1;  // closed above as childOut

  // Standard input is written as the child takes it, between reads of its
  // output, so that neither side waits on the other's full pipe; a child
  // that ends first just leaves the rest unwritten.
  const char* inputLeft = options.stdinText.data();
  size_t inputSize = options.stdinText.size();
  if (stdinWriter >= 0) ::fcntl(stdinWriter, F_SETFL, O_NONBLOCK);

  // Read both streams until they close. A pty master reports EIO once the last
  // slave descriptor has gone, which counts as the end.
  const double deadline = MonotonicSeconds() + options.timeoutSeconds;
  char buffer[65536];
  while (outReader >= 0 || errReader >= 0 || stdinWriter >= 0) {
    struct pollfd fds[3];
    int count = 0;
    if (outReader >= 0) fds[count++] = {outReader, POLLIN, 0};
    if (errReader >= 0) fds[count++] = {errReader, POLLIN, 0};
    if (stdinWriter >= 0) fds[count++] = {stdinWriter, POLLOUT, 0};
    int remaining = static_cast<int>((deadline - MonotonicSeconds()) * 1000);
    if (remaining <= 0) {
      result.timedOut = true;
      ::kill(pid, SIGKILL);
      break;
    }
    int ready = ::poll(fds, static_cast<nfds_t>(count), remaining);
    if (ready < 0) {
      if (errno == EINTR) continue;
      break;
    }
    for (int i = 0; i < count; ++i) {
      if (fds[i].fd == stdinWriter) {
        if (fds[i].revents == 0) continue;
        const ssize_t n = writeWithoutSigpipe(stdinWriter, inputLeft, inputSize);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n > 0) {
          inputLeft += n;
          inputSize -= static_cast<size_t>(n);
        }
        if (n <= 0 || inputSize == 0) closeFd(stdinWriter);
        continue;
      }
      if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
      ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
      if (n < 0 && errno == EINTR) continue;
      std::string& sink = fds[i].fd == outReader ? result.out : result.err;
      if (n > 0) {
        sink.append(buffer, static_cast<size_t>(n));
      } else {
        if (fds[i].fd == outReader) {
          closeFd(outReader);
        } else {
          closeFd(errReader);
        }
      }
    }
  }
  closeFd(outReader);
  closeFd(errReader);
  closeFd(stdinWriter);
  closeFd(inPty.master);

  int wstatus = 0;
  while (::waitpid(pid, &wstatus, 0) < 0 && errno == EINTR) {
  }
  if (WIFEXITED(wstatus)) result.status = WEXITSTATUS(wstatus);
  if (WIFSIGNALED(wstatus)) result.signal = WTERMSIG(wstatus);
  return result;
}

RunResult RunOrvo(std::vector<std::string> args) {
  RunOptions options;
  options.args = std::move(args);
  return RunProcess(options);
}

std::string SourceDir() { return ORVO_SOURCE_DIR; }

}  // namespace orvo::e2e
