#pragma once

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

namespace orvo::process {

struct ChildLimits {
  // From a child's start to its kill.
  std::chrono::milliseconds deadline{10000};
  // Children running at once (each holds two descriptors here); the rest
  // wait their turn.
  std::size_t maxRunning = 64;
  // Standard output kept; a child that writes more is ended.
  std::size_t maxOutput = std::size_t{1} << 30;
  // Standard error kept; the rest is read and dropped.
  std::size_t maxErrorOutput = 64 * 1024;
  // Learn of a child's end from the system's exit descriptor where there is
  // one; otherwise, and when false, by asking waitpid now and then.
  bool watchExits = true;
};

enum class ChildEnd { Exited, Signalled, TimedOut, TooMuchOutput, NotStarted };

struct ChildResult {
  ChildEnd end = ChildEnd::NotStarted;
  int code = 0;  // exit status, signal number, or errno of the failed start
  std::string out;
  // Standard error, or its first part when more came than is kept; then
  // `errTail` holds its last part and `errDropped` counts the bytes left out
  // between the two, so that a helper's own last lines survive a flood.
  std::string err;
  std::string errTail;
  std::size_t errDropped = 0;
};

// Runs one child per argument vector, in parallel, and collects what each
// writes. argv[0] is the program's path (not looked up on PATH, no shell).
// Each child has standard input on /dev/null, this process's environment,
// and pipes for standard output and error that are read together, so that
// no child blocks on a full pipe. A child still running at its deadline is
// killed; every child is reaped by its pid before this returns. Results are
// in the order of `argvs`.
std::vector<ChildResult> RunChildren(const std::vector<std::vector<std::string>>& argvs,
                                     const ChildLimits& limits = {});

}  // namespace orvo::process
