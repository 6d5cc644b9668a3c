/*
 * Writes text to a capture string or a descriptor, through two process-wide sinks whose state
 * lasts between calls.
 */
#include "internal/output/sink.h"

#include <unistd.h>
#include <cerrno>

namespace orvo::output {

void Write(Sink& sink, std::string_view text) {
  // A capture takes precedence over the descriptor, and an earlier write error does not stop it.
  if (sink.capture != nullptr) {
    sink.capture->append(text);
    return;
  }
  if (sink.error != 0) return;
  while (!text.empty()) {
    ssize_t n = ::write(sink.fd, text.data(), text.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      sink.error = errno;
      return;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
}

Sink& Stdout() {
  static Sink sink{STDOUT_FILENO};
  return sink;
}

Sink& Stderr() {
  static Sink sink{STDERR_FILENO};
  return sink;
}

}  // namespace orvo::output
