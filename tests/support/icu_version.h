#pragma once

// ICU is an independent reference for the generated tables only while it reads
// the same Unicode version as they do: against another version a difference
// may be the version's and not a fault, so those comparisons are skipped, and
// say so. Comparisons that no Unicode version changes (UTF-8 decoding) do not
// use this.
#include <gtest/gtest.h>
#include <unicode/uchar.h>
#include <unicode/uversion.h>

#include <string>

namespace orvo::icuref {

// Empty when ICU reads Unicode 15.0, the version of the tables; otherwise the
// reason a comparison with ICU is skipped.
inline std::string VersionMismatch() {
  UVersionInfo version;
  u_getUnicodeVersion(version);
  if (version[0] == 15 && version[1] == 0) return {};
  char text[U_MAX_VERSION_STRING_LENGTH];
  u_versionToString(version, text);
  return std::string("ICU reads Unicode ") + text +
         " and the tables are built from Unicode 15.0: no comparison with ICU on this system";
}

}  // namespace orvo::icuref

// Skips the calling test when ICU's Unicode version is not that of the tables.
#define ORVO_SKIP_UNLESS_ICU_READS_UNICODE_15()                                    \
  do {                                                                             \
    if (const std::string why = ::orvo::icuref::VersionMismatch(); !why.empty()) { \
      GTEST_SKIP() << why;                                                         \
    }                                                                              \
  } while (0)
