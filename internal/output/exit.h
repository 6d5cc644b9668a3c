#pragma once

namespace orvo::output {

// The one way the program ends the process early (after the root help screen,
// or when the completion debug file cannot be written). Tests and fuzzers
// replace the handler, typically with one that throws, to stay in process.
using ExitHandler = void (*)(int status);

[[noreturn]] void Exit(int status);

// Installs `handler` and returns the previous one; nullptr restores the
// default, which ends the process. A handler must not return.
ExitHandler SetExitHandler(ExitHandler handler);

}  // namespace orvo::output
