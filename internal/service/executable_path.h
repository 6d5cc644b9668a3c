#pragma once

#include <string>

namespace orvo::service {

// The absolute path of the running executable, symbolic links resolved; ""
// when the system does not say.
std::string ExecutablePath();

}  // namespace orvo::service
