/*
 * Builds the help text from kUsageLine and a fixed description.
 */
#include "orvo-libvirt/usage.h"

namespace orvo::libvirt {

std::string HelpText() {
  // kUsageLine ends in a newline itself, so the first "\n" here makes the blank line under it.
  return std::string(kUsageLine) +
         "\n"
         "Lists the virtual machines of one libvirt connection, one JSON object a line,\n"
         "sorted by name, then UUID. Keys: vm_uuid, status, name, autostart, cpu,\n"
         "datastore_name, memory (GiB); a key with a zero value is left out.\n"
         "\n"
         "Failures go to standard error, one line each: \"Error: URI: reason\".\n"
         "Exit status: 0 when every machine was written, 1 otherwise.\n";
}

}  // namespace orvo::libvirt
