#pragma once

#include <string>
#include <string_view>

namespace orvo::libvirt {

// Text from a user or a daemon made safe for one line of a terminal: C0
// controls, DEL and bytes outside well-formed UTF-8 become \xNN; C1 controls
// and the bidirectional formatting characters (which can reorder what a
// terminal shows) become \uNNNN. Everything else, backslash included, stays.
std::string EscapeForTerminal(std::string_view text);

// A URI as the lead of a message: escaped, then shortened when it is long,
// so that its reason still has room after it.
std::string EscapeURIForMessage(std::string_view uri);

}  // namespace orvo::libvirt
