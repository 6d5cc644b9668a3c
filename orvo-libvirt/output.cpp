#include "orvo-libvirt/output.h"

#include <unistd.h>
#include <algorithm>
#include <cerrno>

#include "internal/text/shorten.h"
#include "orvo-libvirt/escape.h"

namespace orvo::libvirt {

void SortMachines(std::vector<entity::VirtualMachineOutput>& machines) {
  std::sort(machines.begin(), machines.end(), [](const auto& a, const auto& b) {
    // std::string compares as unsigned bytes.
    const int byName = a.Name.compare(b.Name);
    return byName != 0 ? byName < 0 : a.UUID < b.UUID;
  });
}

std::string JSONLines(const std::vector<entity::VirtualMachineOutput>& machines) {
  std::string out;
  out.reserve(machines.size() * 160);
  for (const auto& vm : machines) {
    out += entity::ToJSON(vm);
    out += '\n';
  }
  return out;
}

std::string ErrorLine(std::string_view uri, std::string_view reason) {
  return "Error: " + EscapeURIForMessage(uri) + ": " + text::ShortenLongWords(EscapeForTerminal(reason)) + "\n";
}

bool WriteAll(int fd, std::string_view text) {
  constexpr size_t kPiece = 1 << 20;
  while (!text.empty()) {
    const ssize_t n = ::write(fd, text.data(), std::min(text.size(), kPiece));
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    text.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

}  // namespace orvo::libvirt
