/*
 * Gets the environment through an accessor call on Apple systems, from `environ` elsewhere.
 */
#include "internal/process/environment.h"

#if defined(__APPLE__)
#include <crt_externs.h>
#else
extern char** environ;
#endif

namespace orvo::process {

char** Environment() {
#if defined(__APPLE__)
  return *::_NSGetEnviron();
#else
  return environ;
#endif
}

}  // namespace orvo::process
