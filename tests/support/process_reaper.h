#pragma once

#include <sys/types.h>
#include <string>
#include <vector>

namespace orvo::e2e {

// Cleans up after daemons that a test starts in a private directory, even when
// the test process is killed: a guardian process, in a session of its own,
// waits for its owner to go away (or to call Stop), then stops by process id
// every process of the given user that names the directory in its command line
// or environment, and removes the directory. Processes of other tests, which
// use other directories, are never touched.
class ProcessReaper {
 public:
  ProcessReaper(std::string directory, uid_t owner);
  ~ProcessReaper();  // Stop()
  ProcessReaper(const ProcessReaper&) = delete;
  ProcessReaper& operator=(const ProcessReaper&) = delete;

  // Stops the processes, removes the directory and waits until both are done.
  void Stop();

 private:
  pid_t guardian_ = -1;
  int lifeline_ = -1;  // the write end of a pipe the guardian reads to its end
};

// The processes of `owner` that mention `directory` (command line or
// environment), zombies left out: what ProcessReaper stops.
std::vector<pid_t> ProcessesUsing(const std::string& directory, uid_t owner);

// Sends SIGTERM to each, waits up to `graceSeconds`, then sends SIGKILL to the
// ones still there and waits again. A zombie counts as gone: the process that
// must reap it may be slow to.
void StopProcesses(const std::vector<pid_t>& pids, double graceSeconds);

// True while `pid` exists and is not a zombie.
bool ProcessAlive(pid_t pid);

// Closes every descriptor from `lowest` up, in a child about to exec or to
// serve as a guardian, so that it holds no pipe of its parent's.
void CloseDescriptorsFrom(int lowest);

}  // namespace orvo::e2e
