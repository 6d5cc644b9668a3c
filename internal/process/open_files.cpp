/*
 * Lifts the soft limit on open descriptors for a while and puts it back, and counts the
 * descriptors in use by listing /dev/fd.
 */
#include "internal/process/open_files.h"

#include <dirent.h>

#include <algorithm>

namespace orvo::process {

struct rlimit RaiseOpenFiles(std::size_t needed) {
  struct rlimit previous {};
  if (::getrlimit(RLIMIT_NOFILE, &previous) != 0) return {RLIM_INFINITY, RLIM_INFINITY};
  const rlim_t wanted = static_cast<rlim_t>(needed);
  if (previous.rlim_cur == RLIM_INFINITY || previous.rlim_cur >= wanted) return previous;
  struct rlimit raised = previous;
  // The soft limit may not pass the hard one: with 256 soft, 1024 hard and 2000 needed, this asks
  // for 1024.
  raised.rlim_cur = previous.rlim_max == RLIM_INFINITY ? wanted : std::min(wanted, previous.rlim_max);
  ::setrlimit(RLIMIT_NOFILE, &raised);
  return previous;
}

void RestoreOpenFiles(const struct rlimit& previous) {
  struct rlimit current {};
  // An unchanged soft limit needs no call.
  if (::getrlimit(RLIMIT_NOFILE, &current) != 0 || current.rlim_cur == previous.rlim_cur) return;
  ::setrlimit(RLIMIT_NOFILE, &previous);
}

std::size_t OpenDescriptors() {
  DIR* fds = ::opendir("/dev/fd");
  if (fds == nullptr) return 0;
  std::size_t count = 0;
  while (const dirent* entry = ::readdir(fds))
    if (entry->d_name[0] != '.') ++count;
  ::closedir(fds);
  return count > 0 ? count - 1 : 0;  // the listing's own descriptor
}

}  // namespace orvo::process
