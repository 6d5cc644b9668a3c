/*
 * Compares CI exactly, so unset, "1" or "TRUE" all give false.
 */
#include "tests/support/skip_or_fail.h"

#include <cstdlib>
#include <cstring>

namespace orvo::e2e {

bool RunningInCi() {
  const char* ci = std::getenv("CI");
  return ci != nullptr && std::strcmp(ci, "true") == 0;
}

}  // namespace orvo::e2e
