#pragma once

#include <cstddef>

namespace orvo::process {

// A pipe whose two ends are closed on exec, so that a child holds only the
// ends it was handed; the read end does not block. False on failure (errno
// set).
bool OpenPipe(int fds[2]);

// How many bytes the pipe `fd` holds before a writer blocks.
std::size_t PipeCapacity(int fd);

}  // namespace orvo::process
