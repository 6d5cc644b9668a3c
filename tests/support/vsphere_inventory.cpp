/*
 * Runs a Python script against a live simulator and turns its tab-separated output into
 * InventoryMachine records. ReadInventory checks for the interpreter and pyVmomi, runs the script
 * with a small fixed environment, then parses what it printed. The simulator must still be
 * running, since the script connects to its port. A bad line ends the read with the earlier
 * machines still in the vector, so its contents count only when the result is true.
 */
#include "tests/support/vsphere_inventory.h"

#include <unistd.h>
#include <cstdlib>

#include "tests/support/files.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

// Empty parts are kept: "a\t\tb" gives three, and an empty text gives one. The field count in
// ReadInventory relies on this when a value is empty.
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t start = 0;
  for (size_t end; (end = text.find(separator, start)) != std::string::npos; start = end + 1) {
    parts.push_back(text.substr(start, end - start));
  }
  parts.push_back(text.substr(start));
  return parts;
}

bool fromHex(const std::string& hex, std::string* bytes) {
  if (hex.size() % 2 != 0) return false;
  bytes->clear();
  for (size_t i = 0; i < hex.size(); i += 2) {
    char* end = nullptr;
    const std::string pair = hex.substr(i, 2);
    const long value = std::strtol(pair.c_str(), &end, 16);
    // strtol stops at the first character that is no digit, so "4g" leaves `end` one short and is
    // refused.
    if (end != pair.c_str() + 2) return false;
    bytes->push_back(static_cast<char>(value));
  }
  return true;
}

}  // namespace

std::string InventoryReaderUnavailable() {
  if (::access("/usr/bin/python3", X_OK) != 0) return "/usr/bin/python3 is not installed";
  if (!Exists("/usr/lib/python3/dist-packages/pyVmomi")) return "python3-pyvmomi is not installed";
  return "";
}

bool ReadInventory(const VsphereSimulator& sim, std::vector<InventoryMachine>* machines, std::string* error) {
  if (std::string why = InventoryReaderUnavailable(); !why.empty()) {
    *error = why;
    return false;
  }
  RunOptions run;
  run.program = "/usr/bin/python3";
  run.args = {SourceDir() + "/tests/vsphere_simulator/checks/read_inventory.py",
              std::to_string(sim.Port()),
              sim.Directory() + "/sessions",
              "1000",
              "--fields",
              "--user",
              sim.Options().user,
              "--password",
              sim.Options().password};
  run.env = {{"PATH", "/usr/bin:/bin"}, {"HOME", sim.Directory()}, {"PYTHONDONTWRITEBYTECODE", "1"}};
  run.timeoutSeconds = 300;  // pyVmomi takes a while to load, far longer on a loaded machine
  const RunResult r = RunProcess(run);
  if (r.status != 0) {
    *error = "read_inventory.py: " + r.err;
    return false;
  }
  // Cleared only once the script has succeeded; an earlier failure leaves the caller's vector as
  // it was.
  machines->clear();
  for (const std::string& line : split(r.out, '\n')) {
    if (line.rfind("fault ", 0) == 0) {
      *error = "read_inventory.py: " + line;
      return false;
    }
    // This also passes over the empty part that split yields after the final line feed.
    if (line.rfind("field ", 0) != 0) continue;
    const std::vector<std::string> f = split(line.substr(6), '\t');
    InventoryMachine m;
    // The name comes as hex, so a tab or line feed in it cannot upset the splitting.
    if (f.size() != 9 || !fromHex(f[0], &m.name)) {
      *error = "read_inventory.py: unreadable line: " + line;
      return false;
    }
    m.powerState = f[1];
    m.connectionState = f[2];
    m.numCpu = std::atoi(f[3].c_str());
    m.memoryMB = std::atol(f[4].c_str());
    m.isTemplate = f[5] == "True";
    m.vmPathName = f[6];
    m.uuid = f[7];
    m.instanceUuid = f[8];
    machines->push_back(m);
  }
  return true;
}

}  // namespace orvo::e2e
