#pragma once

namespace orvo::style {

// The window size of the terminal behind a file descriptor. When the
// descriptor is no terminal (or the request fails for any other reason) both
// sizes are 0 and `error` holds the errno of the failed request.
struct TerminalSize {
  int columns = 0;
  int rows = 0;
  int error = 0;
};

TerminalSize QueryTerminalSize(int fd);

}  // namespace orvo::style
