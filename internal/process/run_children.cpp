#include "internal/process/run_children.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <set>

#include "internal/process/descriptor.h"
#include "internal/process/environment.h"
#include "internal/process/exit_watch.h"
#include "internal/process/groups.h"
#include "internal/process/head_and_tail.h"
#include "internal/process/lifeline.h"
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
// How often to look again whether the groups of ended children are empty,
// so that their leaders can be reaped: soon after an end, then less often.
constexpr milliseconds kLongestScan{50};
// How long the end of a run waits for killed processes to be gone.
constexpr milliseconds kReapPatience{2000};
// A child still running when the run ends it (its deadline passed, or this
// process is ending) is sent SIGTERM and gets this long to close what it
// opened (a session on a server, say) before its group is killed. Short:
// this process's own end waits for it, and each deadline is that much longer.
constexpr milliseconds kEndGrace{500};
// While the children of a run that is ending have their grace: how often to
// ask again whether one without an exit descriptor has ended.
constexpr milliseconds kGraceRecheck{10};
// Descriptors a running child costs here: two pipes and an exit descriptor;
// those a run takes besides (the signal watch, the lifeline, a look at
// /proc, a start's pipes before they are handed over); and those asked for
// over what the caller holds when the run begins.
constexpr std::size_t kDescriptorsPerChild = 3;
constexpr std::size_t kDescriptorsOfTheRun = 10;
constexpr std::size_t kDescriptorsKept = 64;
// Where a child finds the lifeline's read end.
constexpr int kLifelineFd = 3;

constexpr std::size_t kReadSize = 65536;

struct Child {
  std::size_t index = 0;  // into the results
  pid_t pid = -1;
  Descriptor out;
  Descriptor err;
  Descriptor exitWatch;
  HeadAndTail errors;
  Clock::time_point deadline;
  Clock::time_point recheck;
  milliseconds recheckDelay = kFirstRecheck;
  bool pipesClosed = false;
  // Sent SIGTERM by the run; `deadline` is then the end of its grace.
  bool askedToEnd = false;
  std::optional<ChildEnd> end;  // known or decided: the child is done with
};

// Moves a descriptor above `lowest - 1`, so that placing it in the child
// is a real duplication (dup2 of a descriptor onto itself would keep its
// close-on-exec flag).
bool raiseTo(int& fd, int lowest) {
  if (fd >= lowest) return true;
  const int raised = ::fcntl(fd, F_DUPFD_CLOEXEC, lowest);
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

// The environment of every child: this process's, with the lifeline named
// (and any other value of its variable left out).
struct ChildEnvironment {
  std::vector<std::string> added;
  std::vector<char*> entries;

  explicit ChildEnvironment(bool withLifeline) {
    const std::string prefix = std::string(kLifelineVariable) + "=";
    if (withLifeline) added.push_back(prefix + std::to_string(kLifelineFd));
    for (char** entry = Environment(); entry != nullptr && *entry != nullptr; ++entry)
      if (std::strncmp(*entry, prefix.c_str(), prefix.size()) != 0) entries.push_back(*entry);
    for (std::string& entry : added) entries.push_back(entry.data());
    entries.push_back(nullptr);
  }
};

// Starts one child; 0 or the errno of the failure.
int spawn(const std::vector<std::string>& argv, Child& child, char** environment, int lifeline) {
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
    if (error == 0 && !raiseTo(*fd, 3)) error = errno;

  if (error == 0) {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    ::posix_spawn_file_actions_adddup2(&actions, err[1], STDERR_FILENO);
    // Last: one of the pipes above may sit where the lifeline goes.
    if (lifeline >= 0) ::posix_spawn_file_actions_adddup2(&actions, lifeline, kLifelineFd);
    ::posix_spawnattr_init(&attributes);
    // A clean start whatever this process blocks or ignores: a child that
    // writes to a reader gone away should end, not spin on EPIPE; one asked
    // to end with SIGTERM should hear it, not wait out its grace.
    sigset_t none;
    sigset_t defaults;
    ::sigemptyset(&none);
    ::sigemptyset(&defaults);
    ::sigaddset(&defaults, SIGPIPE);
    ::sigaddset(&defaults, SIGTERM);
    ::posix_spawnattr_setsigmask(&attributes, &none);
    ::posix_spawnattr_setsigdefault(&attributes, &defaults);
    ::posix_spawnattr_setpgroup(&attributes, 0);
    ::posix_spawnattr_setflags(&attributes, spawnFlags());

    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& arg : argv) args.push_back(const_cast<char*>(arg.c_str()));
    args.push_back(nullptr);
    error = ::posix_spawn(&child.pid, argv[0].c_str(), &actions, &attributes, args.data(), environment);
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
  child.out = Descriptor(out[0]);
  child.err = Descriptor(err[0]);
  return 0;
}

// One read from a child's pipe. Closes the pipe at its end. Returns what
// came, empty when nothing is there now.
std::string_view readOnce(Descriptor& fd, char* buffer) {
  for (;;) {
    const ssize_t n = ::read(fd.get(), buffer, kReadSize);
    if (n > 0) return {buffer, static_cast<std::size_t>(n)};
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return {};
    fd.close();  // end of file, or an error that will not go away
    return {};
  }
}

void keepOutput(std::string& sink, std::string_view bytes, std::size_t keep) {
  const std::size_t room = sink.size() < keep ? keep - sink.size() : 0;
  sink.append(bytes.substr(0, std::min(room, bytes.size())));
}

// Reads what one of the child's pipes holds now; returns how much came.
std::size_t readFrom(Descriptor& fd, Child& child, ChildResult& result, const ChildLimits& limits, char* buffer) {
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
void drain(Descriptor& fd, Child& child, ChildResult& result, const ChildLimits& limits, char* buffer) {
  std::size_t left = fd.open() ? PipeCapacity(fd.get()) : 0;
  while (fd.open() && left > 0) {
    const std::size_t n = readFrom(fd, child, result, limits, buffer);
    if (n < kReadSize) break;
    left -= std::min(left, n);
  }
  fd.close();
}

// How the child ended, if it has, without reaping it: its pid must go on
// naming its session and group until nothing is left of them.
std::optional<ChildEnd> endOf(pid_t pid) {
  siginfo_t info{};
  int got;
  do {
    got = ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
  } while (got < 0 && errno == EINTR);
  // Reaped by someone else: its status is lost, and its pid is no longer
  // ours to use.
  if (got < 0) return WaitFailed{errno};
  if (info.si_pid == 0) return std::nullopt;
  if (info.si_code == CLD_EXITED) return Exited{info.si_status};
  return KilledBySignal{info.si_status};  // CLD_KILLED or CLD_DUMPED
}

int pollTimeout(Clock::duration wait) {
  if (wait <= Clock::duration::zero()) return 0;
  // Rounded up: waking a moment early would only spin.
  const auto ms = std::chrono::ceil<milliseconds>(wait).count();
  return static_cast<int>(std::min<long long>(ms, 60 * 60 * 1000));
}

bool lacksResources(int error) { return error == EAGAIN || error == EMFILE || error == ENFILE; }

// One run: it owns the children, their descriptors and groups, the
// lifeline, and every change the run makes to this process (signal
// actions, SIGCHLD's, the descriptor limit, the adoption of orphans), and
// gives all of them back when it goes away, however that happens.
class Run {
 public:
  Run(const std::vector<std::vector<std::string>>& argvs, const ChildLimits& limits, const RunHooks& hooks);
  ~Run();
  Run(const Run&) = delete;
  Run& operator=(const Run&) = delete;

  RunReport Go();

 private:
  void take();
  void start();
  bool couldFreeASlot();
  void wait();
  void collect();
  void report();

  void checkWithoutExitWatch(Child& child, Clock::time_point now);
  void askToEnd(Child& child, Clock::time_point now);
  void graceForRunning();
  void finishChild(Child& child, const std::optional<ChildEnd>& decided);
  void reapEmptyGroups(Clock::time_point now);
  void stopWithChildren(int signal);
  [[noreturn]] void endBySignal(int signal);
  void endChildren() noexcept;
  void giveBackOpenFiles() noexcept;
  void giveBackProcessSettings() noexcept;

  const std::vector<std::vector<std::string>>& argvs_;
  const ChildLimits& limits_;
  const RunHooks& hooks_;
  RunReport report_;

  struct sigaction childSignal_ {};
  bool childSignalChanged_ = false;
  struct rlimit openFiles_ {};
  bool openFilesTaken_ = false;
  int adoption_ = -1;
  bool adoptionTaken_ = false;
  SignalWatch signals_;
  Descriptor lifelineRead_;
  Descriptor lifelineWrite_;
  std::optional<ChildEnvironment> environment_;

  std::size_t maxRunning_ = 1;
  std::vector<char> buffer_;
  std::vector<Child> running_;
  std::vector<pid_t> ending_;  // leaders killed, reaped once their groups are empty
  Clock::time_point nextScan_;
  milliseconds scanDelay_ = kFirstRecheck;
  std::size_t next_ = 0;
  std::size_t ended_ = 0;
  bool starved_ = false;  // a start lacked processes or descriptors
  Clock::time_point lastRunning_;
  int waitError_ = 0;
  Clock::time_point progressAt_;
  bool progressShown_ = false;
  std::size_t endedShown_ = 0;
};

Run::Run(const std::vector<std::vector<std::string>>& argvs, const ChildLimits& limits, const RunHooks& hooks)
    : argvs_(argvs), limits_(limits), hooks_(hooks) {
  // A constructor that throws runs no destructor: what was taken so far is
  // given back here.
  try {
    take();
  } catch (...) {
    giveBackProcessSettings();
    throw;
  }
}

void Run::take() {
  report_.children.resize(argvs_.size());
  maxRunning_ = std::max<std::size_t>(std::min(argvs_.size(), limits_.maxRunning), 1);
  // Children are reaped here; an ignored SIGCHLD, inherited from whoever
  // started this process, would let the system reap them and take their
  // exit status with it.
  if (::sigaction(SIGCHLD, nullptr, &childSignal_) == 0 && childSignal_.sa_handler == SIG_IGN) {
    ::signal(SIGCHLD, SIG_DFL);
    childSignalChanged_ = true;
  }
  const std::size_t needed = maxRunning_ * kDescriptorsPerChild + kDescriptorsKept;
  openFiles_ = RaiseOpenFiles(needed);
  openFilesTaken_ = true;
  struct rlimit now {};
  if (::getrlimit(RLIMIT_NOFILE, &now) == 0 && now.rlim_cur != RLIM_INFINITY && now.rlim_cur < needed) {
    // The hard limit is lower: as many at once as it lets run.
    const std::size_t taken = OpenDescriptors() + kDescriptorsOfTheRun;
    const std::size_t room =
        std::max<std::size_t>(now.rlim_cur > taken ? (now.rlim_cur - taken) / kDescriptorsPerChild : 0, 1);
    if (room < maxRunning_ && room < argvs_.size()) {
      maxRunning_ = room;
      report_.heldToByOpenFiles = room;
    }
  }
  adoption_ = AdoptOrphans();
  adoptionTaken_ = true;
  int lifeline[2];
  if (OpenPipe(lifeline)) {
    // The child's copy must be a real duplication (see raiseTo).
    if (raiseTo(lifeline[0], kLifelineFd + 1)) {
      lifelineRead_ = Descriptor(lifeline[0]);
      lifelineWrite_ = Descriptor(lifeline[1]);
    } else {
      ::close(lifeline[0]);
      ::close(lifeline[1]);
    }
  }
  environment_.emplace(lifelineRead_.open());
  buffer_.resize(kReadSize);
  StartSignalWatch(signals_);
  progressAt_ = Clock::now() + hooks_.progressAfter;
}

Run::~Run() {
  endChildren();
  giveBackProcessSettings();
}

void Run::endChildren() noexcept {
  std::vector<pid_t> leaders;
  try {
    graceForRunning();
    leaders = ending_;
    for (Child& child : running_) {
      child.out.close();
      child.err.close();
      child.exitWatch.close();
      // A child already handed to ending_ (pid -1) or reaped by someone
      // else is not this run's to signal.
      const bool reapedElsewhere = child.end && std::holds_alternative<WaitFailed>(*child.end) &&
                                   std::get<WaitFailed>(*child.end).error == ECHILD;
      if (child.pid > 0 && !reapedElsewhere) leaders.push_back(child.pid);
    }
    running_.clear();
    ending_.clear();
    // The limit first: finding what is left of the groups takes
    // descriptors, and a child may have lowered it.
    giveBackOpenFiles();
    EndAndReap(leaders, kReapPatience);
  } catch (...) {
    // No memory left to look for stragglers: the groups at least are ended.
    for (const pid_t leader : leaders) KillGroup(leader);
  }
}

void Run::askToEnd(Child& child, Clock::time_point now) {
  // The child alone: the rest of its group (ssh) goes by SIGKILL with it,
  // and the child is not reaped yet, so its pid names nobody else.
  ::kill(child.pid, SIGTERM);
  child.askedToEnd = true;
  child.deadline = now + kEndGrace;
}

// Every child still running is asked to end, all at once, and they are
// waited for together until each has ended or had its grace (one asked at
// its deadline keeps what is left of its own). Nothing is reaped here: that
// is for the end of their groups.
void Run::graceForRunning() {
  std::vector<Child*> waiting;
  const Clock::time_point now = Clock::now();
  for (Child& child : running_) {
    if (child.pid <= 0 || child.end) continue;  // ended by itself: killed at once
    if (!child.askedToEnd) askToEnd(child, now);
    waiting.push_back(&child);
  }
  std::vector<pollfd> fds;
  while (!waiting.empty()) {
    const Clock::time_point at = Clock::now();
    std::erase_if(waiting, [&](Child* child) {
      if (!child->end) child->end = endOf(child->pid);
      return child->end || at >= child->deadline;
    });
    if (waiting.empty()) break;
    Clock::time_point wake = at + kGraceRecheck;
    fds.clear();
    for (const Child* child : waiting) {
      wake = std::min(wake, child->deadline);
      if (child->exitWatch.open()) fds.push_back({child->exitWatch.get(), POLLIN, 0});
    }
    ::poll(fds.data(), static_cast<nfds_t>(fds.size()), pollTimeout(wake - at));
  }
}

void Run::giveBackOpenFiles() noexcept {
  if (openFilesTaken_) RestoreOpenFiles(openFiles_);
  openFilesTaken_ = false;
}

void Run::giveBackProcessSettings() noexcept {
  giveBackOpenFiles();
  if (adoptionTaken_) RestoreAdoption(adoption_);
  adoptionTaken_ = false;
  lifelineWrite_.close();
  lifelineRead_.close();
  StopSignalWatch(signals_);
  if (childSignalChanged_) ::sigaction(SIGCHLD, &childSignal_, nullptr);
  childSignalChanged_ = false;
}

RunReport Run::Go() {
  while (next_ < argvs_.size() || !running_.empty()) {
    start();
    wait();
    collect();
    report();
  }
  endChildren();
  // A signal that came meanwhile ends this process now, as it would have
  // without the run; caught while the hook runs, a second one does not cut
  // it short.
  if (const int signal = CaughtSignal(); signal != 0) endBySignal(signal);
  StopSignalWatch(signals_);
  if (const int signal = CaughtSignal(); signal != 0) endBySignal(signal);  // one that came in between
  giveBackProcessSettings();
  return std::move(report_);
}

// Starts children while there is room; one that cannot start for want of
// processes or descriptors waits for a slot as long as something of the
// run could free one.
void Run::start() {
  starved_ = false;
  while (waitError_ == 0 && next_ < argvs_.size() && running_.size() < maxRunning_) {
    Child child;
    child.index = next_;
    child.errors.limit = limits_.maxErrorOutput;
    const int error = spawn(argvs_[next_], child, environment_->entries.data(), lifelineRead_.get());
    if (lacksResources(error) && couldFreeASlot()) {
      starved_ = true;
      return;
    }
    ++next_;
    if (error != 0) {
      report_.children[child.index].end = NotStarted{error};
      ++ended_;
      continue;
    }
    const Clock::time_point now = Clock::now();
    child.deadline = now + limits_.deadline;
    child.recheck = now + kLongestRecheck;
    if (limits_.watchExits) child.exitWatch = Descriptor(WatchExit(child.pid));
    running_.push_back(std::move(child));
  }
  if (waitError_ != 0) {
    // Nothing can be waited for: what has not started never will.
    for (; next_ < argvs_.size(); ++next_, ++ended_) report_.children[next_].end = WaitFailed{waitError_};
  }
}

// Something of the run that is still to end or to be reaped: a running
// child, or an ended one whose group has not been seen empty yet, for as
// long as the end of a run would wait for it.
bool Run::couldFreeASlot() {
  if (!running_.empty()) {
    lastRunning_ = Clock::now();
    return true;
  }
  return !ending_.empty() && Clock::now() - lastRunning_ < kReapPatience;
}

void Run::wait() {
  if (waitError_ != 0 || (running_.empty() && !starved_)) return;
  Clock::time_point wake = Clock::time_point::max();
  if (hooks_.progress && !progressShown_) wake = progressAt_;
  if (!ending_.empty()) wake = std::min(wake, nextScan_);
  std::vector<pollfd> fds;
  std::vector<std::pair<Child*, Descriptor*>> owners;  // which child and descriptor each entry polls
  fds.reserve(running_.size() * 3 + 1);
  owners.reserve(running_.size() * 3);
  for (Child& child : running_) {
    for (Descriptor* fd : {&child.out, &child.err, &child.exitWatch}) {
      if (!fd->open()) continue;
      fds.push_back({fd->get(), POLLIN, 0});
      owners.emplace_back(&child, fd);
    }
    wake = std::min(wake, child.deadline);
    if (!child.exitWatch.open()) wake = std::min(wake, child.recheck);
  }
  if (signals_.readFd >= 0) fds.push_back({signals_.readFd, POLLIN, 0});
  const int ready = ::poll(fds.data(), static_cast<nfds_t>(fds.size()), pollTimeout(wake - Clock::now()));
  if (ready < 0 && errno != EINTR && errno != EAGAIN) waitError_ = errno;
  if (ready <= 0) return;
  if (signals_.readFd >= 0 && fds.back().revents != 0) ClearWakes(signals_);
  for (std::size_t i = 0; i < owners.size(); ++i) {
    if (fds[i].revents == 0) continue;
    auto [child, fd] = owners[i];
    if (fd == &child->exitWatch) {
      child->exitWatch.close();
      child->end = endOf(child->pid);
    } else {
      readFrom(*fd, *child, report_.children[child->index], limits_, buffer_.data());
    }
  }
}

void Run::checkWithoutExitWatch(Child& child, Clock::time_point now) {
  const bool closed = !child.out.open() && !child.err.open();
  if (closed && !child.pipesClosed) {
    // Closed pipes mean the end is near: ask at once, then soon.
    child.pipesClosed = true;
    child.recheck = now;
  }
  if (now < child.recheck) return;
  child.end = endOf(child.pid);
  if (child.end) return;
  child.recheck = now + (closed ? child.recheckDelay : kLongestRecheck);
  if (closed) child.recheckDelay = std::min(child.recheckDelay * 2, kLongestRecheck);
}

// The child is done: whatever is left of its group goes with it at once,
// so that ssh does not linger; the child is reaped once its group and
// session are proven empty.
void Run::finishChild(Child& child, const std::optional<ChildEnd>& decided) {
  ChildResult& result = report_.children[child.index];
  if (decided) child.end = decided;
  result.end = *child.end;
  if (!std::holds_alternative<WaitFailed>(result.end) || std::get<WaitFailed>(result.end).error != ECHILD) {
    KillGroup(child.pid);
    ending_.push_back(child.pid);
    lastRunning_ = Clock::now();
    nextScan_ = lastRunning_;
    scanDelay_ = kFirstRecheck;
  }
  drain(child.out, child, result, limits_, buffer_.data());
  drain(child.err, child, result, limits_, buffer_.data());
  child.exitWatch.close();
  Split(child.errors, result.err, result.errTail, result.errDropped);
  ++ended_;
}

void Run::reapEmptyGroups(Clock::time_point now) {
  if (ending_.empty() || now < nextScan_) return;
  const std::set<pid_t> held = EndMembers(std::set<pid_t>(ending_.begin(), ending_.end()));
  const std::size_t before = ending_.size();
  std::erase_if(ending_, [&](pid_t leader) { return !held.count(leader) && ReapLeader(leader, milliseconds(0)); });
  if (ending_.size() < before) scanDelay_ = kFirstRecheck;
  else scanDelay_ = std::min(scanDelay_ * 2, kLongestScan);
  nextScan_ = now + scanDelay_;
}

void Run::collect() {
  if (const int signal = CaughtSignal(); signal != 0) endBySignal(signal);
  if (const int signal = TakeStopSignal(); signal != 0) stopWithChildren(signal);
  if (TakeResize() && hooks_.resized) {
    const StopsHeld held;
    hooks_.resized();
  }

  const Clock::time_point now = Clock::now();
  for (Child& child : running_) {
    if (!child.end && !child.exitWatch.open() && waitError_ == 0) checkWithoutExitWatch(child, now);
    if (waitError_ != 0) {
      finishChild(child, WaitFailed{waitError_});
    } else if (child.askedToEnd) {
      // Asked to end at its deadline: done once it has, or once its grace
      // is over; what it wrote is not used either way.
      if (!child.end && now < child.deadline) continue;
      finishChild(child, EndedAtDeadline{});
    } else if (child.end) {
      finishChild(child, std::nullopt);
    } else if (report_.children[child.index].out.size() > limits_.maxOutput) {
      finishChild(child, EndedForTooMuchOutput{});
    } else {
      // At its deadline it is asked to end, and has its grace while the
      // run goes on: children whose deadlines pass meanwhile share it.
      if (now >= child.deadline) askToEnd(child, now);
      continue;
    }
    child.pid = -1;  // done with: it is in ending_ if it is still to be reaped
  }
  std::erase_if(running_, [](const Child& child) { return child.pid < 0; });
  reapEmptyGroups(Clock::now());
}

void Run::report() {
  if (!hooks_.progress) return;
  const bool due = !progressShown_ && ended_ < argvs_.size() && Clock::now() >= progressAt_;
  if (due || (progressShown_ && ended_ != endedShown_)) {
    progressShown_ = true;
    endedShown_ = ended_;
    const StopsHeld held;
    hooks_.progress(ended_, argvs_.size());
  }
}

// The children's groups stop first, so that none goes on while this
// process is stopped; they resume with it, and what time passed meanwhile
// counts against no deadline.
void Run::stopWithChildren(int signal) {
  std::vector<pid_t> leaders;
  leaders.reserve(running_.size());
  for (const Child& child : running_) leaders.push_back(child.pid);
  SignalSessions(leaders, SIGSTOP);
  if (hooks_.beforeStop) {
    const StopsHeld held;
    hooks_.beforeStop();
  }
  const Clock::time_point stoppedAt = Clock::now();
  StopBySignal(signal);
  const Clock::duration stopped = Clock::now() - stoppedAt;
  for (Child& child : running_) {
    child.deadline += stopped;
    child.recheck += stopped;
  }
  progressAt_ += stopped;
  SignalSessions(leaders, SIGCONT);
  if (progressShown_ && hooks_.progress) {
    const StopsHeld held;
    hooks_.progress(endedShown_, argvs_.size());
  }
}

void Run::endBySignal(int signal) {
  endChildren();
  if (adoptionTaken_) RestoreAdoption(adoption_);
  adoptionTaken_ = false;
  // Caught while the hook runs, a second signal does not cut it short.
  if (hooks_.beforeSignalEnd) {
    const StopsHeld held;
    hooks_.beforeSignalEnd();
  }
  StopSignalWatch(signals_);
  EndBySignal(signal);
}

}  // namespace

RunReport RunChildren(const std::vector<std::vector<std::string>>& argvs, const ChildLimits& limits,
                      const RunHooks& hooks) {
  Run run(argvs, limits, hooks);
  return run.Go();
}

}  // namespace orvo::process
