// Tests that run the built orvo-libvirt helper on node files.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

// Skipped only where libvirt's development files were missing at build time,
// and never in CI, which has them.
#ifdef ORVO_LIBVIRT_BINARY
#define ORVO_NEEDS_LIBVIRT_HELPER()
#else
#define ORVO_NEEDS_LIBVIRT_HELPER()                                                       \
  do {                                                                                    \
    const char* ci = std::getenv("CI");                                                   \
    if (ci != nullptr && std::string(ci) == "true")                                       \
      FAIL() << "orvo-libvirt was not built, and CI must run these tests: install "       \
                "libvirt-dev (tools/install-deps.sh) and configure again";                \
    GTEST_SKIP() << "orvo-libvirt was not built (libvirt's development files were not "   \
                    "found): install libvirt-dev and configure again to run these tests"; \
  } while (false)
#endif
