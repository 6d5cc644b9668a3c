#include "internal/service/sources.h"

#include <cstdlib>
#include <utility>

#include "internal/service/connect_uris.h"
#include "internal/service/executable_path.h"

namespace orvo::service {

Sources SourcesFromEnvironment() {
  Sources sources;
  if (const char* connect = std::getenv(kConnectVariable)) sources.uris = ConnectURIs(connect);
  // The sample needs no helper: its run does not even look where it is.
  if (sources.uris.empty()) return sources;
  sources.executable = ExecutablePath();
  if (const char* timeout = std::getenv(kTimeoutVariable)) {
    DeadlineSetting setting = ParseDeadline(timeout);
    sources.deadline = setting.deadline;
    sources.refusal = std::move(setting.refusal);
  }
  return sources;
}

}  // namespace orvo::service
