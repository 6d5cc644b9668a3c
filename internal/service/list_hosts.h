#pragma once

#include <string>
#include <vector>

#include "internal/process/run_children.h"
#include "internal/service/machines.h"

namespace orvo::service {

// The machines behind libvirt connection URIs, one helper run per URI, all at
// once. Rows are grouped by URI in the order given and sorted by name, then
// UUID, in byte order within each group; every URI that fails adds its error
// lines and costs no other URI its rows. `executable` is orvo's own path,
// next to which the helper is looked for; `hooks` go to the run of the
// helpers.
Machines ListHosts(const std::vector<std::string>& uris, const std::string& executable,
                   const process::ChildLimits& limits = {}, const process::RunHooks& hooks = {});

}  // namespace orvo::service
