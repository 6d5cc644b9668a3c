#include "internal/service/helper_location.h"

#include <sys/stat.h>
#include <unistd.h>

namespace orvo::service {

std::string_view HelperNameFor(std::string_view uri) {
  constexpr std::string_view scheme = "vsphere://";
  if (uri.size() < scheme.size()) return entity::kLibvirtHelper;
  for (std::size_t i = 0; i < scheme.size(); ++i) {
    const char c = uri[i] >= 'A' && uri[i] <= 'Z' ? static_cast<char>(uri[i] - 'A' + 'a') : uri[i];
    if (c != scheme[i]) return entity::kLibvirtHelper;
  }
  return entity::kVSphereHelper;
}

std::vector<std::string> HelperCandidates(const std::string& executable, std::string_view name) {
  const std::size_t slash = executable.rfind('/');
  if (slash == std::string::npos) return {};
  const std::string dir = executable.substr(0, slash);
  std::string tail = "/libexec/orvo/";
  tail += name;
  return {dir + tail, dir + "/.." + tail};
}

std::string FindHelper(const std::string& executable, std::string_view name) {
  for (const std::string& path : HelperCandidates(executable, name)) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0) return path;
  }
  return "";
}

}  // namespace orvo::service
