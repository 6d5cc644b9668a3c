/* The floor for orvo's start-up: a static C program that writes exactly the
 * bytes orvo writes for one command line, and does nothing else. startup.sh
 * captures orvo's output into startup_reference_data.h and builds this
 * beside it, so both sides always produce the same bytes.
 *
 * Usage: startup_reference CASE, where CASE is an index into the captured
 * cases (0, 1, ...). */
#include <stdlib.h>
#include <unistd.h>

#include "startup_reference_data.h"

static void writeAll(int fd, const unsigned char* data, size_t size) {
  while (size > 0) {
    ssize_t n = write(fd, data, size);
    if (n <= 0) return;
    data += n;
    size -= (size_t)n;
  }
}

int main(int argc, char** argv) {
  if (argc != 2) return 64;
  long index = strtol(argv[1], NULL, 10);
  if (index < 0 || index >= (long)(sizeof kCases / sizeof kCases[0])) return 64;
  const struct ReferenceCase* c = &kCases[index];
  writeAll(1, c->out, c->outSize);
  writeAll(2, c->err, c->errSize);
  return c->status;
}
