#include "internal/style/terminal_size.h"

#include <sys/ioctl.h>
#include <cerrno>

namespace orvo::style {

TerminalSize QueryTerminalSize(int fd) {
  struct winsize size {};
  if (::ioctl(fd, TIOCGWINSZ, &size) != 0) {
    return {0, 0, errno != 0 ? errno : ENOTTY};
  }
  // The driver reports unsigned 16-bit sizes; widening keeps 65535 intact.
  return {static_cast<int>(size.ws_col), static_cast<int>(size.ws_row), 0};
}

}  // namespace orvo::style
