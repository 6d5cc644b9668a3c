#pragma once

#include <string>

namespace orvo::cmdline {

// "writing standard output: " and the system's text for `errnum`: the one
// wording for output that did not arrive, wherever it is noticed.
std::string StdoutFailureText(int errnum);

}  // namespace orvo::cmdline
