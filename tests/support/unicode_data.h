#pragma once

// The Unicode 15.0 files that the tests read, from the repository's own copy:
// the system's character database may be of another version and would change
// the tests' verdicts. ORVO_SOURCE_DIR comes with orvo_test_support.
#include <string>
#include <string_view>

namespace orvo::unicode_data {

inline std::string Path(std::string_view name) {
  return std::string(ORVO_SOURCE_DIR) + "/third_party/unicode-15.0/" + std::string(name);
}

}  // namespace orvo::unicode_data
