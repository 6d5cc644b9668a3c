#pragma once

#include <string>
#include <vector>

#include "internal/entity/machine_list.h"
#include "internal/process/run_children.h"

namespace orvo::service {

// The machines behind connection URIs, one helper run per URI (HelperNameFor
// says which), all at once: one group per URI in the order first named (a URI
// named again adds nothing), with its machines sorted by name, then UUID, in
// byte order; every URI that fails adds its failures and notes and costs no
// other URI its rows; a helper that is not installed is found missing once,
// and costs the URIs of the other helper nothing. `executable` is orvo's own
// path, next to which the helpers are looked for; `hooks` go to the run of
// the helpers.
entity::MachineList ListHosts(const std::vector<std::string>& uris, const std::string& executable,
                              const process::ChildLimits& limits = {}, const process::RunHooks& hooks = {});

}  // namespace orvo::service
