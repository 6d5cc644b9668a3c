#include "tests/support/process_reaper.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>

#include "tests/support/clock.h"
#include "tests/support/files.h"

namespace orvo::e2e {
namespace {

// Waits until none of `pids` is alive or `seconds` have passed; true if none is.
bool waitGone(const std::vector<pid_t>& pids, double seconds) {
  const double deadline = MonotonicSeconds() + seconds;
  while (true) {
    bool any = false;
    for (pid_t pid : pids) any = any || ProcessAlive(pid);
    if (!any) return true;
    if (MonotonicSeconds() >= deadline) return false;
    SleepSeconds(0.02);
  }
}

[[noreturn]] void guard(int lifeline, const std::string& directory, uid_t owner) {
  ::setsid();
  for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE}) ::signal(sig, SIG_IGN);
  // Hold nothing of the owner's: a pipe kept open here would keep its reader
  // (a test runner, a script) waiting.
  ::dup2(lifeline, 3);
  CloseDescriptorsFrom(4);
  int null = ::open("/dev/null", O_RDWR);
  for (int fd = 0; fd < 3; ++fd) ::dup2(null, fd);
  if (null > 3) ::close(null);

  char byte;
  while (true) {
    ssize_t n = ::read(3, &byte, 1);
    if (n == 0 || (n < 0 && errno != EINTR)) break;
  }
  // Daemons may start more processes while they are being stopped (a machine
  // being started, a log daemon spawned on demand), so look again until a
  // round finds nothing.
  for (int round = 0; round < 5; ++round) {
    std::vector<pid_t> pids = ProcessesUsing(directory, owner);
    if (pids.empty()) break;
    StopProcesses(pids, 5);
  }
  std::error_code ignored;
  std::filesystem::remove_all(directory, ignored);
  ::_exit(0);
}

}  // namespace

void CloseDescriptorsFrom(int lowest) {
#if defined(__linux__)
  if (::close_range(static_cast<unsigned>(lowest), ~0U, 0) == 0) return;
#endif
  const long highest = ::sysconf(_SC_OPEN_MAX);
  for (long fd = lowest; fd < (highest > 0 ? highest : 1024); ++fd) ::close(static_cast<int>(fd));
}

bool ProcessAlive(pid_t pid) {
  if (::kill(pid, 0) != 0 && errno == ESRCH) return false;
  std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
  if (stat.empty()) return false;
  // The state follows the command name, which is in parentheses and may hold
  // anything, ")" included.
  size_t close = stat.rfind(')');
  if (close == std::string::npos || close + 2 >= stat.size()) return true;
  char state = stat[close + 2];
  return state != 'Z' && state != 'X';
}

std::vector<pid_t> ProcessesUsing(const std::string& directory, uid_t owner) {
  std::vector<pid_t> pids;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return pids;
  const pid_t self = ::getpid();
  while (struct dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    long number = std::strtol(entry->d_name, &end, 10);
    if (end == entry->d_name || *end != '\0' || number <= 1) continue;
    pid_t pid = static_cast<pid_t>(number);
    if (pid == self) continue;
    std::string base = std::string("/proc/") + entry->d_name;
    struct stat info {};
    if (::stat(base.c_str(), &info) != 0 || info.st_uid != owner) continue;
    if (ReadFile(base + "/cmdline").find(directory) == std::string::npos &&
        ReadFile(base + "/environ").find(directory) == std::string::npos) {
      continue;
    }
    if (ProcessAlive(pid)) pids.push_back(pid);
  }
  ::closedir(proc);
  return pids;
}

void StopProcesses(const std::vector<pid_t>& pids, double graceSeconds) {
  for (pid_t pid : pids) ::kill(pid, SIGTERM);
  if (waitGone(pids, graceSeconds)) return;
  for (pid_t pid : pids) {
    if (ProcessAlive(pid)) ::kill(pid, SIGKILL);
  }
  waitGone(pids, 5);
}

ProcessReaper::ProcessReaper(std::string directory, uid_t owner) {
  int fds[2];
  if (::pipe(fds) != 0) std::abort();
  // Only the guardian may hold the read end and only this process the write
  // end; a daemon that inherited the write end would keep the guardian waiting.
  ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  ::fcntl(fds[1], F_SETFD, FD_CLOEXEC);
  guardian_ = ::fork();
  if (guardian_ < 0) std::abort();
  if (guardian_ == 0) {
    ::close(fds[1]);
    guard(fds[0], directory, owner);
  }
  ::close(fds[0]);
  lifeline_ = fds[1];
}

ProcessReaper::~ProcessReaper() { Stop(); }

void ProcessReaper::Stop() {
  if (lifeline_ < 0) return;
  ::close(lifeline_);
  lifeline_ = -1;
  int status = 0;
  while (::waitpid(guardian_, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace orvo::e2e
