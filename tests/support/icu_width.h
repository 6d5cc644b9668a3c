#pragma once

// The width rules applied to ICU's character properties: an independent
// reference for the generated tables, shared by the tests and the benchmark.
#include <unicode/uchar.h>

namespace orvo::icuref {

inline int CodePointWidth(UChar32 c) {
  switch (u_getIntPropertyValue(c, UCHAR_GRAPHEME_CLUSTER_BREAK)) {
    case U_GCB_CR:
    case U_GCB_LF:
    case U_GCB_CONTROL:
    case U_GCB_EXTEND:
    case U_GCB_ZWJ: return 0;
    case U_GCB_REGIONAL_INDICATOR: return 2;
    default: break;
  }
  if (u_hasBinaryProperty(c, UCHAR_EXTENDED_PICTOGRAPHIC)) {
    return u_hasBinaryProperty(c, UCHAR_EMOJI_PRESENTATION) ? 2 : 1;
  }
  if (c == 0x2E3A) return 3;
  if (c == 0x2E3B) return 4;
  int eaw = u_getIntPropertyValue(c, UCHAR_EAST_ASIAN_WIDTH);
  return (eaw == U_EA_WIDE || eaw == U_EA_FULLWIDTH) ? 2 : 1;
}

}  // namespace orvo::icuref
