#pragma once

#include <gtest/gtest.h>

#include <string>

namespace orvo::e2e {

// True when the test runner's environment has CI=true: there a test whose
// daemon or tool is missing fails instead of skipping.
bool RunningInCi();

}  // namespace orvo::e2e

// Skips the test with the reason, or fails it under CI=true; nothing when the
// reason is "".
#define ORVO_SKIP_OR_FAIL_IF(why)                \
  do {                                           \
    const std::string reason_ = (why);           \
    if (!reason_.empty()) {                      \
      if (::orvo::e2e::RunningInCi()) {          \
        GTEST_FAIL() << reason_ << " (CI=true)"; \
      }                                          \
      GTEST_SKIP() << reason_;                   \
    }                                            \
  } while (false)
