/*
 * Reads two environment variables into one Sources value. The sample returns before the timeout is
 * read, so an unusable ORVO_TIMEOUT matters only once a URI is named.
 */
#include "internal/service/sources.h"

#include <cstdlib>

#include "internal/service/connect_uris.h"
#include "internal/service/deadline.h"
#include "internal/service/executable_path.h"

namespace orvo::service {

std::variant<Sources, entity::DeadlineRefusal> SourcesFromEnvironment() {
  Sources sources;
  if (const char* connect = std::getenv(entity::kConnectVariable)) sources.uris = ConnectURIs(connect);
  // The sample needs no helper: its run does not even look where it is.
  if (IsSample(sources)) return sources;
  sources.executable = ExecutablePath();
  // Unset keeps the default deadline; set but empty is non-null and still goes to ParseDeadline.
  if (const char* timeout = std::getenv(entity::kTimeoutVariable)) {
    DeadlineSetting setting = ParseDeadline(timeout);
    if (auto* refusal = std::get_if<entity::DeadlineRefusal>(&setting)) return std::move(*refusal);
    sources.deadline = std::get<std::chrono::milliseconds>(setting);
  }
  return sources;
}

}  // namespace orvo::service
