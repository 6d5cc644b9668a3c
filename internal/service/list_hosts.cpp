#include "internal/service/list_hosts.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>

#include "internal/service/connect_uris.h"
#include "internal/service/helper_answer.h"
#include "internal/service/helper_location.h"
#include "internal/text/escape_controls.h"

namespace orvo::service {
namespace {

std::string notInstalled(const std::string& executable, std::string_view helper) {
  std::string line = "Error: ";
  line += kConnectVariable;
  line += " is set, but ";
  line += helper;
  line += " is not installed";
  const std::vector<std::string> candidates = HelperCandidates(executable, helper);
  for (std::size_t i = 0; i < candidates.size(); ++i)
    line += (i == 0 ? " (looked for " : " and ") + text::EscapeControls(candidates[i]);
  if (!candidates.empty()) line += ")";
  line += "; install the package ";
  line += helper;
  // The development packages alone bring neither each other nor, without
  // their recommends, pkg-config, and a helper is built only when CMake
  // finds all of them at configure time: a build alone would not notice.
  if (helper == kVSphereHelperName) {
    line +=
        " beside orvo, or build orvo where libcurl's and libxml2's development files are "
        "(Debian: libcurl4-openssl-dev libxml2-dev pkg-config; Homebrew: curl libxml2 pkg-config): configure it "
        "again, then build and install it";
  } else {
    line +=
        " beside orvo, or build orvo where libvirt's development files are "
        "(Debian: libvirt-dev libxml2-dev pkg-config; Homebrew: libvirt pkg-config): configure it again, "
        "then build and install it";
  }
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
  // Each helper looked for once, and said missing once, however many URIs
  // need it; the URIs of a helper that is there are listed all the same.
  std::vector<std::pair<std::string_view, std::string>> helpers;
  std::vector<std::string> helperOf;
  helperOf.reserve(uris.size());
  for (const std::string& uri : uris) {
    const std::string_view name = HelperNameFor(uri);
    auto known = std::find_if(helpers.begin(), helpers.end(), [&](const auto& h) { return h.first == name; });
    if (known == helpers.end()) {
      helpers.emplace_back(name, FindHelper(executable, name));
      if (helpers.back().second.empty()) list.errors.push_back(notInstalled(executable, name));
      known = std::prev(helpers.end());
    }
    helperOf.push_back(known->second);
  }
  std::vector<std::vector<std::string>> argvs;
  std::vector<std::size_t> runOf;  // the URI of each run
  argvs.reserve(uris.size());
  for (std::size_t i = 0; i < uris.size(); ++i) {
    if (helperOf[i].empty()) continue;
    // "--": a URI that begins with "-" is still a URI.
    argvs.push_back({helperOf[i], "--", uris[i]});
    runOf.push_back(i);
  }
  list.answered = false;
  if (argvs.empty()) return list;
  process::RunReport run = process::RunChildren(argvs, limits, hooks);
  std::vector<process::ChildResult>& results = run.children;
  if (run.heldToByOpenFiles > 0)
    list.notes.push_back("orvo: the limit on open files lets " + std::to_string(run.heldToByOpenFiles) +
                         " hosts be asked at once; the others wait their turn");

  const std::vector<std::string> hosts = HostCells(uris);
  list.groups.reserve(argvs.size());
  for (std::size_t r = 0; r < argvs.size(); ++r) {
    const std::size_t i = runOf[r];
    HostAnswer answer = ReadHelperAnswer(uris[i], results[r], helperOf[i], limits);
    // Gone as soon as read: 100,000 records are held once, not twice.
    results[r] = process::ChildResult{};
    std::stable_sort(answer.vms.begin(), answer.vms.end(), entity::ByNameThenUUID);
    list.answered = list.answered || answer.answered;
    list.groups.push_back({hosts[i], std::move(answer.vms)});
    for (std::string& line : answer.notes) list.notes.push_back(std::move(line));
    for (std::string& line : answer.errors) list.errors.push_back(std::move(line));
  }
  return list;
}

}  // namespace orvo::service
