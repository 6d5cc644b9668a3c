#include "internal/service/list_hosts.h"

#include <algorithm>
#include <set>
#include <string_view>

#include "internal/service/connect_uris.h"
#include "internal/service/helper_answer.h"
#include "internal/service/helper_location.h"
#include "internal/text/escape_controls.h"

namespace orvo::service {
namespace {

std::string notInstalled(const std::string& executable) {
  std::string line = "Error: ";
  line += kConnectVariable;
  line += " is set, but ";
  line += kHelperName;
  line += " is not installed";
  const std::vector<std::string> candidates = HelperCandidates(executable);
  for (std::size_t i = 0; i < candidates.size(); ++i)
    line += (i == 0 ? " (looked for " : " and ") + text::EscapeControls(candidates[i]);
  if (!candidates.empty()) line += ")";
  // libvirt-dev alone brings neither libxml2's files nor, without its
  // recommends, pkg-config, and the helper is built only when CMake finds
  // all three at configure time: a build alone would not notice them.
  line +=
      "; install the package orvo-libvirt beside orvo, or build orvo where libvirt's development files are "
      "(Debian: libvirt-dev libxml2-dev pkg-config; Homebrew: libvirt pkg-config): configure it again, "
      "then build and install it";
  return line;
}

// The URIs without repeats, each where it was first named: a host named
// twice is still one host, and its machines are listed once.
std::vector<std::string> distinct(const std::vector<std::string>& uris) {
  std::vector<std::string> out;
  std::set<std::string_view> seen;
  for (const std::string& uri : uris)
    if (seen.insert(uri).second) out.push_back(uri);
  return out;
}

}  // namespace

entity::MachineList ListHosts(const std::vector<std::string>& named, const std::string& executable,
                              const process::ChildLimits& limits, const process::RunHooks& hooks) {
  const std::vector<std::string> uris = distinct(named);
  entity::MachineList list;
  const std::string helper = FindHelper(executable);
  if (helper.empty()) {
    list.errors.push_back(notInstalled(executable));
    list.answered = false;
    return list;
  }

  std::vector<std::vector<std::string>> argvs;
  argvs.reserve(uris.size());
  // "--": a URI that begins with "-" is still a URI.
  for (const std::string& uri : uris) argvs.push_back({helper, "--", uri});
  process::RunReport run = process::RunChildren(argvs, limits, hooks);
  std::vector<process::ChildResult>& results = run.children;
  if (run.heldToByOpenFiles > 0)
    list.notes.push_back("orvo: the limit on open files lets " + std::to_string(run.heldToByOpenFiles) +
                         " hosts be asked at once; the others wait their turn");

  const std::vector<std::string> hosts = HostCells(uris);
  list.answered = false;
  list.groups.reserve(uris.size());
  for (std::size_t i = 0; i < uris.size(); ++i) {
    HostAnswer answer = ReadHelperAnswer(uris[i], results[i], helper, limits);
    // Gone as soon as read: 100,000 records are held once, not twice.
    results[i] = process::ChildResult{};
    std::stable_sort(answer.vms.begin(), answer.vms.end(), entity::ByNameThenUUID);
    list.answered = list.answered || answer.answered;
    list.groups.push_back({hosts[i], std::move(answer.vms)});
    for (std::string& line : answer.notes) list.notes.push_back(std::move(line));
    for (std::string& line : answer.errors) list.errors.push_back(std::move(line));
  }
  return list;
}

}  // namespace orvo::service
