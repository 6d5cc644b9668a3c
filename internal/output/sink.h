#pragma once

#include <string>
#include <string_view>

namespace orvo::output {

// Where the program's text goes: a file descriptor, or a string that a test
// puts in its place. A sink remembers the first write that failed, so that
// the entry point can report it once instead of every writer checking.
struct Sink {
  int fd = -1;
  std::string* capture = nullptr;  // when set, text is appended here instead
  int error = 0;                   // errno of the first failed write, 0 if none
};

// Writes all of `text`, retrying short writes and interrupted calls. After a
// failure the sink drops further text: a stream that failed once is not
// written again.
void Write(Sink& sink, std::string_view text);

// The process-wide sinks for standard output and standard error.
Sink& Stdout();
Sink& Stderr();

}  // namespace orvo::output
