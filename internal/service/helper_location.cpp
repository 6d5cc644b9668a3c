/*
 * Derives the helper's possible paths from the executable's directory and picks the first usable
 * one.
 */
#include "internal/service/helper_location.h"

#include <sys/stat.h>
#include <unistd.h>

namespace orvo::service {

std::vector<std::string> HelperCandidates(const std::string& executable) {
  const std::size_t slash = executable.rfind('/');
  // An empty path has no slash either, so FindHelper then returns "" as well.
  if (slash == std::string::npos) return {};
  const std::string dir = executable.substr(0, slash);
  const std::string tail = std::string("/libexec/orvo/") + kHelperName;
  return {dir + tail, dir + "/.." + tail};
}

std::string FindHelper(const std::string& executable) {
  for (const std::string& path : HelperCandidates(executable)) {
    struct stat info {};
    // Directories can pass X_OK too, hence the regular-file test; stat follows symbolic links.
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

}  // namespace orvo::service
