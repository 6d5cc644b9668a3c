/*
 * Gets the running program's path from /proc on Linux or from the loader on macOS; failure gives
 * an empty string.
 */
#include "internal/service/executable_path.h"

#include <unistd.h>
#include <climits>
#include <cstdint>
#include <cstdlib>
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace orvo::service {

std::string ExecutablePath() {
#if defined(__linux__)
  char path[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path);
  // readlink cuts silently and adds no terminator, so a full buffer counts as failure.
  if (n <= 0 || static_cast<std::size_t>(n) >= sizeof path) return "";
  return std::string(path, static_cast<std::size_t>(n));
#elif defined(__APPLE__)
  uint32_t size = 0;
  ::_NSGetExecutablePath(nullptr, &size);
  // The call with no room only stored the size needed.
  std::string raw(size, '\0');
  if (::_NSGetExecutablePath(raw.data(), &size) != 0) return "";
  char resolved[PATH_MAX];
  if (::realpath(raw.c_str(), resolved) == nullptr) return "";
  return resolved;
#else
  return "";
#endif
}

}  // namespace orvo::service
