#pragma once

// The programs outside the project that tests drive (shells, tmux, groff ...),
// found the same way by every test so that a machine without one skips alike.

#include <string>

namespace orvo::e2e {

// The full path of `name` in the usual places for installed programs, then
// on the test's PATH; "" when this machine lacks it.
std::string FindProgram(const std::string& name);

inline bool IsInstalled(const std::string& name) { return !FindProgram(name).empty(); }

}  // namespace orvo::e2e
