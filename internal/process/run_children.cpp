#include "internal/process/run_children.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <csignal>

#include "internal/process/environment.h"
#include "internal/process/exit_watch.h"
#include "internal/process/pipes.h"

namespace orvo::process {
namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

// Without an exit descriptor: how soon to ask again whether a child whose
// pipes are closed has ended (it usually has, a moment later), and how often
// to ask about one whose pipes are still open (a process it started may hold
// them after it ended).
constexpr milliseconds kFirstRecheck{1};
constexpr milliseconds kLongestRecheck{100};

struct Child {
  std::size_t index = 0;  // into the results
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  int exitWatch = -1;
  Clock::time_point deadline;
  Clock::time_point recheck;
  milliseconds recheckDelay = kFirstRecheck;
  bool pipesClosed = false;
  bool ended = false;
};

void closeFd(int& fd) {
  if (fd >= 0) ::close(fd);
  fd = -1;
}

// Moves a descriptor above the standard ones, so that placing it there in
// the child is a real duplication (dup2 of a descriptor onto itself would
// keep its close-on-exec flag).
bool raiseAboveStandard(int& fd) {
  if (fd > 2) return true;
  const int raised = ::fcntl(fd, F_DUPFD_CLOEXEC, 3);
  if (raised < 0) return false;
  ::close(fd);
  fd = raised;
  return true;
}

// Starts one child; 0 or the errno of the failure.
int spawn(const std::vector<std::string>& argv, Child& child) {
  if (argv.empty()) return EINVAL;
  int out[2];
  int err[2];
  if (!OpenPipe(out)) return errno;
  if (!OpenPipe(err)) {
    const int error = errno;
    ::close(out[0]);
    ::close(out[1]);
    return error;
  }
  int error = 0;
  for (int* fd : {&out[0], &out[1], &err[0], &err[1]})
    if (error == 0 && !raiseAboveStandard(*fd)) error = errno;

  if (error == 0) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    ::posix_spawnattr_init(&attributes);
    // A clean start whatever this process blocks or ignores: a child that
    // writes to a reader gone away should end, not spin on EPIPE.
    sigset_t none;
    sigset_t defaults;
    ::sigemptyset(&none);
    ::sigemptyset(&defaults);
    ::sigaddset(&defaults, SIGPIPE);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    error = ::posix_spawn(&child.pid, argv[0].c_str(), &actions, &attributes, args.data(), Environment());
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
  }
  ::close(out[1]);
  ::close(err[1]);
  if (error != 0) {
    ::close(out[0]);
    ::close(err[0]);
    return error;
  }
  child.out = out[0];
  child.err = err[0];
  return 0;
}

// One read from a child's pipe into `sink`, keeping at most `keep` bytes.
// Closes the pipe at its end. Returns the number of bytes read.
std::size_t readOnce(int& fd, std::string& sink, std::size_t keep) {
  char buffer[65536];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      const std::size_t room = sink.size() < keep ? keep - sink.size() : 0;
      sink.append(buffer, std::min(room, static_cast<std::size_t>(n)));
      return static_cast<std::size_t>(n);
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return 0;
    closeFd(fd);  // end of file, or an error that will not go away
    return 0;
  }
}

// After the child has ended: what it left in its pipes. A process it started
// may still hold them, so stop as soon as a read finds them empty rather than
// waiting for their end; and since the child cannot have left more than a
// pipe holds, stop there too, or one that keeps writing would keep this
// reading past every deadline.
void drain(int& fd, std::string& sink, std::size_t keep) {
  std::size_t left = fd >= 0 ? PipeCapacity(fd) : 0;
  while (fd >= 0 && left > 0) {
    const std::size_t n = readOnce(fd, sink, keep);
    if (n < 65536) break;
    left -= std::min(left, n);
  }
  closeFd(fd);
}

void record(ChildResult& result, int status) {
  if (WIFSIGNALED(status)) {
    result.end = ChildEnd::Signalled;
    result.code = WTERMSIG(status);
  } else {
    result.end = ChildEnd::Exited;
    result.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
}

// Reaps the child when it has ended; true then.
bool reapIfEnded(Child& child, ChildResult& result) {
  int status = 0;
  pid_t got;
  do {
    got = ::waitpid(child.pid, &status, WNOHANG);
  } while (got < 0 && errno == EINTR);
  if (got == 0) return false;
  if (got < 0) {
    // Reaped by someone else: the end is known, its status is not.
    result.end = ChildEnd::Exited;
    result.code = -1;
  } else {
    record(result, status);
  }
  child.ended = true;
  return true;
}

void killAndReap(Child& child) {
  ::kill(child.pid, SIGKILL);
  int status = 0;
  while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
  }
  child.ended = true;
}

void finish(Child& child, ChildResult& result, const ChildLimits& limits) {
  drain(child.out, result.out, limits.maxOutput + 1);
  drain(child.err, result.err, limits.maxErrorOutput);
  closeFd(child.exitWatch);
}

int pollTimeout(Clock::duration wait) {
  if (wait <= Clock::duration::zero()) return 0;
  // Rounded up: waking a moment early would only spin.
  const auto ms = std::chrono::ceil<milliseconds>(wait).count();
  return static_cast<int>(std::min<long long>(ms, 60 * 60 * 1000));
}

}  // namespace

std::vector<ChildResult> RunChildren(const std::vector<std::vector<std::string>>& argvs, const ChildLimits& limits,
                                     const RunHooks&) {
  std::vector<ChildResult> results(argvs.size());
  // Children that end by themselves are reaped here; an ignored SIGCHLD,
  // inherited from whoever started this process, would let the system reap
  // them and take their exit status with it.
  struct sigaction current {};
  if (::sigaction(SIGCHLD, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) ::signal(SIGCHLD, SIG_DFL);

  const std::size_t maxRunning = std::max<std::size_t>(limits.maxRunning, 1);
  std::vector<Child> running;
  std::vector<pollfd> fds;
  std::vector<std::pair<Child*, int*>> owners;  // which child and descriptor each entry polls
  std::size_t next = 0;

  while (next < argvs.size() || !running.empty()) {
    while (next < argvs.size() && running.size() < maxRunning) {
      Child child;
      child.index = next;
      const int error = spawn(argvs[next], child);
      // Out of descriptors or processes: wait for a running child to end and
      // hand back its own.
      if ((error == EMFILE || error == ENFILE || error == EAGAIN) && !running.empty()) break;
      ++next;
      if (error != 0) {
        results[child.index].end = ChildEnd::NotStarted;
        results[child.index].code = error;
        continue;
      }
      const Clock::time_point now = Clock::now();
      child.deadline = now + limits.deadline;
      child.recheck = now + kLongestRecheck;
      if (limits.watchExits) child.exitWatch = WatchExit(child.pid);
      running.push_back(child);
    }
    if (running.empty()) continue;

    Clock::time_point wake = Clock::time_point::max();
    fds.clear();
    owners.clear();
    for (Child& child : running) {
      for (int* fd : {&child.out, &child.err, &child.exitWatch}) {
        if (*fd < 0) continue;
        fds.push_back({*fd, POLLIN, 0});
        owners.emplace_back(&child, fd);
      }
      wake = std::min(wake, child.deadline);
      if (child.exitWatch < 0) wake = std::min(wake, child.recheck);
    }
    const int ready = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), pollTimeout(wake - Clock::now()));
    if (ready < 0 && errno != EINTR) {
      // Not a state to wait in: nothing more can be read.
      for (Child& child : running) child.deadline = Clock::now();
    }

    for (std::size_t i = 0; ready > 0 && i < fds.size(); ++i) {
      if (fds[i].revents == 0) continue;
      auto [child, fd] = owners[i];
      ChildResult& result = results[child->index];
      if (fd == &child->out) {
        readOnce(*fd, result.out, limits.maxOutput + 1);
      } else if (fd == &child->err) {
        readOnce(*fd, result.err, limits.maxErrorOutput);
      } else {
        reapIfEnded(*child, result);
      }
    }

    const Clock::time_point now = Clock::now();
    for (Child& child : running) {
      ChildResult& result = results[child.index];
      if (!child.ended && child.exitWatch < 0) {
        const bool closed = child.out < 0 && child.err < 0;
        if (closed && !child.pipesClosed) {
          // Closed pipes mean the end is near: ask at once, then soon.
          child.pipesClosed = true;
          child.recheck = now;
        }
        if (now >= child.recheck && !reapIfEnded(child, result)) {
          child.recheck = now + (closed ? child.recheckDelay : kLongestRecheck);
          if (closed) child.recheckDelay = std::min(child.recheckDelay * 2, kLongestRecheck);
        }
      }
      if (!child.ended && result.out.size() > limits.maxOutput) {
        killAndReap(child);
        result.end = ChildEnd::TooMuchOutput;
      } else if (!child.ended && now >= child.deadline) {
        killAndReap(child);
        result.end = ChildEnd::TimedOut;
      }
      if (child.ended) finish(child, result, limits);
    }
    std::erase_if(running, [](const Child& child) { return child.ended; });
  }
  return results;
}

}  // namespace orvo::process
