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
#include "internal/process/groups.h"
#include "internal/process/head_and_tail.h"
#include "internal/process/open_files.h"
#include "internal/process/pipes.h"
#include "internal/process/signals.h"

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
// How long the end of a run waits for killed processes to be gone.
constexpr milliseconds kReapPatience{2000};
// Descriptors a running child costs here: two pipes and an exit descriptor.
constexpr std::size_t kDescriptorsPerChild = 3;

constexpr std::size_t kReadSize = 65536;

struct Child {
  std::size_t index = 0;  // into the results
  pid_t pid = -1;
  int out = -1;
  int err = -1;
  int exitWatch = -1;
  HeadAndTail errors;
  Clock::time_point deadline;
  Clock::time_point recheck;
  milliseconds recheckDelay = kFirstRecheck;
  bool pipesClosed = false;
  bool exited = false;  // its end is recorded in its result
  bool ended = false;   // done with; reaped at the end of the run
  bool reapedElsewhere = false;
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

short spawnFlags() {
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
#if defined(POSIX_SPAWN_SETSID)
  // A session of its own: no controlling terminal, so ssh cannot open
  // /dev/tty to ask for a password or leave the terminal without echo.
  flags |= POSIX_SPAWN_SETSID;
#else
  flags |= POSIX_SPAWN_SETPGROUP;  // at least a group of its own to end
#endif
  return flags;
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
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, spawnFlags());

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

// One read from a child's pipe. Closes the pipe at its end. Returns what
// came, empty when nothing is there now.
std::string_view readOnce(int& fd, char* buffer) {
  for (;;) {
    const ssize_t n = ::read(fd, buffer, kReadSize);
    if (n > 0) return {buffer, static_cast<std::size_t>(n)};
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
    closeFd(fd);  // end of file, or an error that will not go away
    return {};
  }
}

void keepOutput(std::string& sink, std::string_view bytes, std::size_t keep) {
  const std::size_t room = sink.size() < keep ? keep - sink.size() : 0;
  sink.append(bytes.substr(0, std::min(room, bytes.size())));
}

// Reads what one of the child's pipes holds now; returns how much came.
std::size_t readFrom(int& fd, Child& child, ChildResult& result, const ChildLimits& limits, char* buffer) {
  const std::string_view bytes = readOnce(fd, buffer);
  if (&fd == &child.out) keepOutput(result.out, bytes, limits.maxOutput + 1);
  else Append(child.errors, bytes);
  return bytes.size();
}

// After the child's group has ended: what was left in its pipes. A process
// that left the group may still hold them, so stop as soon as a read finds
// them empty rather than waiting for their end; and since what was written
// before cannot be more than a pipe holds, stop there too, or one that keeps
// writing would keep this reading past every deadline.
void drain(int& fd, Child& child, ChildResult& result, const ChildLimits& limits, char* buffer) {
  std::size_t left = fd >= 0 ? PipeCapacity(fd) : 0;
  while (fd >= 0 && left > 0) {
    const std::size_t n = readFrom(fd, child, result, limits, buffer);
    if (n < kReadSize) break;
    left -= std::min(left, n);
  }
  closeFd(fd);
}

// Whether the child has ended, and how, without reaping it: its pid must go
// on naming its session and group until nothing is left of them.
bool hasEnded(Child& child, ChildResult& result) {
  siginfo_t info{};
  int got;
  do {
    got = ::waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (got < 0 && errno == EINTR);
  if (got < 0) {
    // Reaped by someone else: the end is known, its status is not, and its
    // pid is no longer ours to use.
    result.end = ChildEnd::Exited;
    result.code = -1;
    child.reapedElsewhere = true;
    return true;
  }
  if (info.si_pid == 0) return false;
  if (info.si_code == CLD_EXITED) {
    result.end = ChildEnd::Exited;
    result.code = info.si_status;
  } else if (info.si_code == CLD_KILLED || info.si_code == CLD_DUMPED) {
    result.end = ChildEnd::Signalled;
    result.code = info.si_status;
  } else {
    result.end = ChildEnd::Exited;
    result.code = -1;
  }
  return true;
}

// The child is done: whatever is left of its group goes with it (at once,
// so that ssh does not linger until the run is over); the rest of its
// session and the child itself are reaped at the end of the run.
void endChild(Child& child, ChildResult& result, std::vector<pid_t>& leaders, const ChildEnd* outcome) {
  if (outcome != nullptr) result.end = *outcome;
  if (!child.reapedElsewhere) {
    KillGroup(child.pid);
    leaders.push_back(child.pid);
  }
  child.ended = true;
}

void finish(Child& child, ChildResult& result, const ChildLimits& limits, char* buffer) {
  drain(child.out, child, result, limits, buffer);
  drain(child.err, child, result, limits, buffer);
  closeFd(child.exitWatch);
  Split(child.errors, result.err, result.errTail, result.errDropped);
}

int pollTimeout(Clock::duration wait) {
  if (wait <= Clock::duration::zero()) return 0;
  // Rounded up: waking a moment early would only spin.
  const auto ms = std::chrono::ceil<milliseconds>(wait).count();
  return static_cast<int>(std::min<long long>(ms, 60 * 60 * 1000));
}

// What a run changes in this process, put back when it is over.
struct RunScope {
  SignalWatch signals;
  struct rlimit openFiles {};
  int adoption = -1;

  explicit RunScope(std::size_t children) {
    // Children are reaped here; an ignored SIGCHLD, inherited from whoever
    // started this process, would let the system reap them and take their
    // exit status with it.
    struct sigaction current {};
    if (::sigaction(SIGCHLD, nullptr, &current) == 0 && current.sa_handler == SIG_IGN) ::signal(SIGCHLD, SIG_DFL);
    openFiles = RaiseOpenFiles(children * kDescriptorsPerChild + 64);
    adoption = AdoptOrphans();
    StartSignalWatch(signals);
  }
  // Ends what is left of the children's sessions and the run's changes; a
  // signal that came meanwhile ends this process now, as it would have
  // without the run.
  void close(const std::vector<pid_t>& leaders, const RunHooks& hooks) {
    // Descriptors first: finding what is left needs some.
    RestoreOpenFiles(openFiles);
    EndAndReap(leaders, kReapPatience);
    RestoreAdoption(adoption);
    auto endIfSignalled = [&] {
      const int signal = CaughtSignal();
      if (signal == 0) return;
      if (hooks.beforeSignalEnd) hooks.beforeSignalEnd();
      StopSignalWatch(signals);
      EndBySignal(signal);
    };
    // Caught while the hook runs, a second signal does not cut it short.
    endIfSignalled();
    StopSignalWatch(signals);
    endIfSignalled();  // one that came in between
  }
};

}  // namespace

std::vector<ChildResult> RunChildren(const std::vector<std::vector<std::string>>& argvs, const ChildLimits& limits,
                                     const RunHooks& hooks) {
  std::vector<ChildResult> results(argvs.size());
  const std::size_t maxRunning = std::max<std::size_t>(limits.maxRunning, 1);
  RunScope scope(std::min(argvs.size(), maxRunning));
  std::vector<char> buffer(kReadSize);

  std::vector<Child> running;
  std::vector<pid_t> leaders;  // of sessions to end and reap when the run is over
  std::vector<pollfd> fds;
  std::vector<std::pair<Child*, int*>> owners;  // which child and descriptor each entry polls
  std::size_t next = 0;
  std::size_t ended = 0;
  const Clock::time_point progressAt = Clock::now() + hooks.progressAfter;
  bool progressShown = false;
  std::size_t endedShown = 0;
  int waitError = 0;

  while (next < argvs.size() || !running.empty()) {
    while (waitError == 0 && next < argvs.size() && running.size() < maxRunning) {
      Child child;
      child.index = next;
      child.errors.limit = limits.maxErrorOutput;
      const int error = spawn(argvs[next], child);
      // Out of descriptors or processes: wait for a running child to end and
      // hand back its own.
      if ((error == EMFILE || error == ENFILE || error == EAGAIN) && !running.empty()) break;
      ++next;
      if (error != 0) {
        results[child.index].end = ChildEnd::NotStarted;
        results[child.index].code = error;
        ++ended;
        continue;
      }
      const Clock::time_point now = Clock::now();
      child.deadline = now + limits.deadline;
      child.recheck = now + kLongestRecheck;
      if (limits.watchExits) child.exitWatch = WatchExit(child.pid);
      running.push_back(std::move(child));
    }
    if (waitError != 0) {
      // Nothing can be waited for: what has not started never will.
      for (; next < argvs.size(); ++next, ++ended) {
        results[next].end = ChildEnd::WaitFailed;
        results[next].code = waitError;
      }
    }

    if (!running.empty() && waitError == 0) {
      Clock::time_point wake = Clock::time_point::max();
      if (hooks.progress && !progressShown) wake = progressAt;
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
      if (scope.signals.readFd >= 0) fds.push_back({scope.signals.readFd, POLLIN, 0});
      const int ready = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), pollTimeout(wake - Clock::now()));
      if (ready < 0 && errno != EINTR && errno != EAGAIN) waitError = errno;

      if (CaughtSignal() != 0) {
        for (Child& child : running) {
          endChild(child, results[child.index], leaders, nullptr);
          closeFd(child.out);
          closeFd(child.err);
          closeFd(child.exitWatch);
        }
        scope.close(leaders, hooks);  // does not return
      }

      for (std::size_t i = 0; ready > 0 && i < owners.size(); ++i) {
        if (fds[i].revents == 0) continue;
        auto [child, fd] = owners[i];
        if (fd == &child->exitWatch) {
          closeFd(child->exitWatch);
          child->exited = hasEnded(*child, results[child->index]);
        } else {
          readFrom(*fd, *child, results[child->index], limits, buffer.data());
        }
      }
    }

    const Clock::time_point now = Clock::now();
    for (Child& child : running) {
      ChildResult& result = results[child.index];
      if (!child.exited && child.exitWatch < 0 && waitError == 0) {
        const bool closed = child.out < 0 && child.err < 0;
        if (closed && !child.pipesClosed) {
          // Closed pipes mean the end is near: ask at once, then soon.
          child.pipesClosed = true;
          child.recheck = now;
        }
        if (now >= child.recheck) {
          if (hasEnded(child, result)) {
            child.exited = true;
          } else {
            child.recheck = now + (closed ? child.recheckDelay : kLongestRecheck);
            if (closed) child.recheckDelay = std::min(child.recheckDelay * 2, kLongestRecheck);
          }
        }
      }
      if (waitError != 0) {
        const ChildEnd failed = ChildEnd::WaitFailed;
        endChild(child, result, leaders, &failed);
        result.code = waitError;
      } else if (child.exited) {
        endChild(child, result, leaders, nullptr);
      } else if (result.out.size() > limits.maxOutput) {
        const ChildEnd tooMuch = ChildEnd::TooMuchOutput;
        endChild(child, result, leaders, &tooMuch);
      } else if (now >= child.deadline) {
        const ChildEnd late = ChildEnd::TimedOut;
        endChild(child, result, leaders, &late);
      }
      if (child.ended) {
        finish(child, result, limits, buffer.data());
        ++ended;
      }
    }
    std::erase_if(running, [](const Child& child) { return child.ended; });

    if (hooks.progress) {
      const bool due = !progressShown && ended < argvs.size() && Clock::now() >= progressAt;
      if (due || (progressShown && ended != endedShown)) {
        progressShown = true;
        endedShown = ended;
        hooks.progress(ended, argvs.size());
      }
    }
  }
  scope.close(leaders, hooks);
  return results;
}

}  // namespace orvo::process
