#pragma once

#include <sys/types.h>
#include <cstddef>
#include <string>

// What the program needs from the operating system beyond POSIX, one
// function per need, with the macOS and Linux forms side by side.
namespace orvo::service {

// The absolute path of the running executable, symbolic links resolved; ""
// when the system does not say.
std::string ExecutablePath();

// A pipe whose two ends are closed on exec, so that a child holds only the
// ends it was handed; the read end does not block. False on failure (errno
// set).
bool OpenPipe(int fds[2]);

// How many bytes the pipe `fd` holds before a writer blocks.
std::size_t PipeCapacity(int fd);

// The process environment, as execve takes it.
char** Environment();

// A descriptor that polls readable once the child `pid` has ended, or -1
// where the system has none (then the caller checks by waitpid now and then).
int WatchExit(pid_t pid);

}  // namespace orvo::service
