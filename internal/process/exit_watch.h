#pragma once

#include <sys/types.h>

namespace orvo::process {

// A descriptor that polls readable once the child `pid` has ended, or -1
// where the system has none (then the caller checks by waitpid now and then).
int WatchExit(pid_t pid);

}  // namespace orvo::process
