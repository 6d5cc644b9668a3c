#pragma once

#include <memory>
#include <string>
#include <vector>

#include "cmdline/command.h"

namespace orvo::cmd {

// The program's command tree, built on first use and kept until exit.
cmdline::Command& RootCmd();

// A tree of its own, for callers that run the command line more than once in
// one process (tests, fuzzers): a run changes the tree it works on.
std::unique_ptr<cmdline::Command> NewRootCmd();

// The whole command line in process: runs `root` on the arguments after the
// program name and returns the exit status the program would end with (0, 1
// or 2). Writes only through the output sinks; an early end of the process
// (root help screen, completion debug file) is caught and returned as its
// status, whatever exit handler is installed.
int Run(cmdline::Command& root, std::vector<std::string> args);
// Runs a fresh tree from NewRootCmd().
int Run(std::vector<std::string> args);

// The process entry: makes the standard streams safe to use, runs RootCmd()
// on argv and ends the process when the run failed.
void Execute(int argc, char** argv);

// Reopens file descriptors 0-2 on /dev/null when they are closed, so that no
// file opened later takes their place; a closed standard output or error
// keeps failing its writes ("Bad file descriptor").
void PrepareStandardStreams();

// The exit status after output failures are taken into account: a failed
// write to standard output is reported once ("Error: writing standard
// output: ..."; quietly for a broken pipe) and turns success into status 1.
// `reported` is the run's error, when it already named that failure.
int FinishStatus(int status, const cmdline::Error& reported = std::nullopt);

}  // namespace orvo::cmd
