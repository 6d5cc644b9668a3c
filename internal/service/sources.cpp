#include "internal/service/sources.h"

#include <cstdlib>

#include "internal/service/connect_uris.h"
#include "internal/service/executable_path.h"

namespace orvo::service {

Sources SourcesFromEnvironment() {
  Sources sources;
  if (const char* connect = std::getenv(kConnectVariable)) sources.uris = ConnectURIs(connect);
  // The sample needs no helper: its run does not even look where it is.
  if (!sources.uris.empty()) sources.executable = ExecutablePath();
  return sources;
}

}  // namespace orvo::service
