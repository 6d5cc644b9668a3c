/*
 * Turns machines into text and a failure into one line; JSONLines keeps the order it is given, so
 * SortMachines has to run before it.
 */
#include "orvo-libvirt/output.h"

#include <algorithm>

#include "internal/text/escape_controls.h"
#include "internal/text/message_line.h"
#include "internal/text/shorten.h"

namespace orvo::libvirt {

void SortMachines(std::vector<entity::VirtualMachineOutput>& machines) {
  std::sort(machines.begin(), machines.end(), entity::ByNameThenUUID);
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
  // Escaping comes first because it can lengthen a word, and the shortening must see the final
  // length.
  return text::ErrorLine(uri, text::ShortenLongWords(text::EscapeControls(reason))) + "\n";
}

}  // namespace orvo::libvirt
