#pragma once

#include <sys/resource.h>

#include <cstddef>

namespace orvo::process {

// Raises this process's soft limit on open descriptors towards its hard
// limit when `needed` exceed it, so that many children can run at once.
// Returns the limits to restore.
struct rlimit RaiseOpenFiles(std::size_t needed);
void RestoreOpenFiles(const struct rlimit& previous);

// How many descriptors this process has open now (0 where it cannot tell).
std::size_t OpenDescriptors();

}  // namespace orvo::process
