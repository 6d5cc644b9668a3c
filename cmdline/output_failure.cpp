/*
 * Puts a fixed prefix before strerror's text, copying it at once.
 */
#include "cmdline/output_failure.h"

#include <cstring>

namespace orvo::cmdline {

std::string StdoutFailureText(int errnum) { return std::string("writing standard output: ") + std::strerror(errnum); }

}  // namespace orvo::cmdline
