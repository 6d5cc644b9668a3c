#include "internal/service/list_hosts.h"

#include <algorithm>
#include <iterator>
#include <set>
#include <string_view>
#include <utility>

#include "internal/service/helper_answer.h"
#include "internal/service/helper_location.h"

namespace orvo::service {
namespace {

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
  entity::MachineList list;
  list.uris = distinct(named);
  const std::vector<std::string>& uris = list.uris;
  // Each helper looked for once, and found missing once, however many URIs
  // need it; the URIs of a helper that is there are listed all the same.
  std::vector<std::pair<std::string_view, std::string>> helpers;
  std::vector<std::string> helperOf;
  helperOf.reserve(uris.size());
  for (const std::string& uri : uris) {
    const std::string_view name = HelperNameFor(uri);
    auto known = std::find_if(helpers.begin(), helpers.end(), [&](const auto& h) { return h.first == name; });
    if (known == helpers.end()) {
      helpers.emplace_back(name, FindHelper(executable, name));
      if (helpers.back().second.empty())
        list.missingHelpers.push_back({std::string(name), HelperCandidates(executable, name)});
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
  list.heldToByOpenFiles = run.heldToByOpenFiles;

  list.groups.reserve(argvs.size());
  for (std::size_t r = 0; r < argvs.size(); ++r) {
    const std::string& uri = uris[runOf[r]];
    HostAnswer answer = ReadHelperAnswer(uri, results[r], helperOf[runOf[r]], limits);
    // Gone as soon as read: 100,000 records are held once, not twice.
    results[r] = process::ChildResult{};
    std::stable_sort(answer.vms.begin(), answer.vms.end(), entity::ByNameThenUUID);
    list.answered = list.answered || answer.answered;
    list.groups.push_back({uri, std::move(answer.vms)});
    const std::string helper(HelperNameFor(uri));
    for (entity::NoteKind& note : answer.notes) list.notes.push_back({uri, std::move(note)});
    for (entity::FailureKind& failure : answer.failures) list.failures.push_back({uri, helper, std::move(failure)});
  }
  return list;
}

}  // namespace orvo::service
