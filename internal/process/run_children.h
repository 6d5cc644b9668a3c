#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "internal/process/child_end.h"

namespace orvo::process {

struct ChildLimits {
  // From a child's start to its being asked to end (see RunChildren).
  std::chrono::milliseconds deadline{10000};
  // Children running at once (each holds three descriptors here); the rest
  // wait their turn. High enough that hosts which never answer all wait
  // out the same deadline rather than one batch after another.
  std::size_t maxRunning = 256;
  // Standard output kept; a child that writes more is ended.
  std::size_t maxOutput = std::size_t{1} << 30;
  // Standard error kept in all, its first half from the start and its last
  // half from the end; the rest is read and dropped.
  std::size_t maxErrorOutput = 64 * 1024;
  // Learn of a child's end from the system's exit descriptor where there is
  // one; otherwise, and when false, by asking waitid now and then.
  bool watchExits = true;
};

struct ChildResult {
  ChildEnd end;
  std::string out;
  // Standard error, or its first part when more came than is kept; then
  // `errTail` holds its last part and `errDropped` counts the bytes left out
  // between the two, so that a helper's own last lines survive a flood.
  std::string err;
  std::string errTail;
  std::size_t errDropped = 0;
};

// What the caller of RunChildren may hear while it runs. All are called on
// the calling thread, from inside RunChildren.
struct RunHooks {
  // Called once `progressAfter` has passed since the start (if children are
  // still running then), and after that whenever a child ends, with the number
  // of children ended so far and the total.
  std::function<void(std::size_t ended, std::size_t total)> progress;
  std::chrono::milliseconds progressAfter{250};
  // Called when a signal that would end this process (SIGINT, SIGTERM,
  // SIGQUIT, SIGPIPE, ...) arrived during the run, after every child's
  // process group has been ended (each child still running given its
  // grace first, see RunChildren) and reaped, just before this process ends
  // as that signal would have ended it. It may throw: the run still gives
  // back all it took.
  std::function<void()> beforeSignalEnd;
  // Called when a signal stops this process (SIGTSTP, SIGTTIN, SIGTTOU),
  // after the children's groups were stopped and just before this process
  // stops; once it is continued, `progress` is called again if it was
  // called before, so that what was taken off the screen comes back.
  std::function<void()> beforeStop;
  // Called when the terminal's size may have changed (SIGWINCH) during the
  // run, unless this process ignored that signal when the run began.
  std::function<void()> resized;
};

struct RunReport {
  std::vector<ChildResult> children;  // in the order of the argument vectors
  // Set when the hard limit on open descriptors let fewer children run at
  // once than the run asked for: how many could. 0 otherwise.
  std::size_t heldToByOpenFiles = 0;
};

// Runs one child per argument vector, in parallel, and collects what each
// writes. argv[0] is the program's path (not looked up on PATH, no shell).
// Each child leads a session of its own (so it has no controlling terminal
// and nothing it starts can ask a question there), with standard input on
// /dev/null, this process's environment plus the lifeline (lifeline.h), and
// pipes for standard output and error that are read together, so that no
// child blocks on a full pipe. Whenever a child is done (it ended, its
// deadline passed, it wrote too much) its whole process group is killed, and
// the child is reaped once nothing is left of its group and session: nothing
// it started outlives the run, and its process slot comes back at once. A
// child still running when the run ends it (its deadline passed, this
// process is ending by a signal, or the run is left by an exception) is
// first sent SIGTERM, to it alone, and its group is killed once it has
// ended or half a second has passed, whichever comes first, so that it can
// close what it opened elsewhere (a session on a server); children whose
// deadlines pass together share that wait, and the run goes on meanwhile. A
// child that cannot start for want of processes or descriptors waits until
// one of the run's ends, and fails only when none is left that could free
// one. A signal that would end this process during the run ends the
// children first (see RunHooks); one that stops it (SIGTSTP, SIGTTIN,
// SIGTTOU) stops their groups first and resumes them with it, and deadlines
// count only the time it was not stopped. However the call ends (a hook
// that throws included), the signal actions, the descriptor limit, the
// adoption of orphans and the children are given back.
RunReport RunChildren(const std::vector<std::vector<std::string>>& argvs, const ChildLimits& limits = {},
                      const RunHooks& hooks = {});

}  // namespace orvo::process
