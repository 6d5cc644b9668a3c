#pragma once

#include <string>

namespace orvo::libvirt {

// libvirt's message for the last failed call on this thread.
std::string LastReason();

// libvirt's error code for the last failed call (VIR_ERR_OK when none).
int LastCode();

// A driver without a call, or without a flag of it, answers with one of these
// codes; anything else is a real failure.
bool NotSupported(int code);

// Why the connection could not be opened: libvirt's message, and where a
// connection that needs a user name and password takes them from, since
// nothing here ever asks for them.
std::string OpenFailureReason();

}  // namespace orvo::libvirt
