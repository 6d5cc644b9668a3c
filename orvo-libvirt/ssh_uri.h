#pragma once

#include <string>
#include <string_view>

namespace orvo::libvirt {

// The URI to open for the one the user gave. A URI whose transport is ssh
// ("qemu+ssh://...") gets libvirt's no_tty=1, which runs ssh in batch mode:
// a host that would need an answer (an unknown host key, a password, a key's
// passphrase) fails at once with ssh's reason instead of asking in the user's
// terminal. A URI that names no_tty already keeps the user's choice. Every
// other URI comes back as it is: the libssh and libssh2 transports never ask
// without an authentication callback, and this program opens with none.
std::string WithoutPrompts(std::string_view uri);

// Whether the connection must carry one call at a time. libvirt's clients
// over the libssh and libssh2 libraries lose a reply that arrives while
// another thread's request is being written: the library takes it off the
// socket into a buffer of its own, which libvirt never looks at before it
// waits on the socket again, so every thread then waits for good. One call
// at a time, no reply can arrive during a write.
bool OneCallAtATime(std::string_view uri);

}  // namespace orvo::libvirt
