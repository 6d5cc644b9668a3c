/*
 * Joins the usage line from the header to a fixed body of text, so the synopsis is spelled in one
 * place.
 */
#include "orvo-vsphere/usage.h"

namespace orvo::vsphere {

std::string HelpText() {
  // Two char pointers cannot be added, so the left side becomes a std::string first. kUsageLine
  // already ends its line; the next "\n" leaves a blank one.
  return std::string(kUsageLine) +
         "\n"
         "Lists the virtual machines of a vCenter or an ESXi host, one JSON object a\n"
         "line, sorted by name, then UUID. Keys: vm_uuid, status, name, cpu,\n"
         "datastore_name, memory (GiB); a key with a zero value is left out.\n"
         "\n"
         "URI: vsphere://[USER@]HOST[:PORT][/INVENTORY-PATH][?no_verify=1][&cacert=PATH]\n"
         "The password (and the user, where the URI names none) comes from the netrc\n"
         "file ($NETRC, else ~/.netrc), which only its owner may read.\n"
         "\n"
         "Failures go to standard error, one line each: \"Error: URI: reason\".\n"
         "Exit status: 0 when every machine was written, 1 otherwise.\n";
}

}  // namespace orvo::vsphere
