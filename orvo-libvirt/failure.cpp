#include "orvo-libvirt/failure.h"

#include <libvirt/virterror.h>

namespace orvo::libvirt {

std::string LastReason() {
  const virError* error = virGetLastError();
  if (error == nullptr || error->message == nullptr) return "unknown libvirt error";
  return error->message;
}

int LastCode() {
  const virError* error = virGetLastError();
  return error == nullptr ? VIR_ERR_OK : error->code;
}

bool NotSupported(int code) { return code == VIR_ERR_NO_SUPPORT || code == VIR_ERR_INVALID_ARG; }

std::string OpenFailureReason() {
  std::string reason = LastReason();
  const virError* error = virGetLastError();
  // The connection is opened with no way to ask: a driver that wants a user
  // name or password and finds none in libvirt's credentials file says so
  // from its credentials handling.
  if (error != nullptr && error->domain == VIR_FROM_AUTH && error->code == VIR_ERR_INVALID_ARG) {
    reason +=
        " (nothing is ever asked for: libvirt takes user names and passwords from its credentials file, "
        "$LIBVIRT_AUTH_FILE if set, else the URI's authfile parameter, else "
        "$XDG_CONFIG_HOME/libvirt/auth.conf (~/.config/libvirt/auth.conf) if it exists, else "
        "/etc/libvirt/auth.conf; see orvo-libvirt(1))";
  }
  return reason;
}

}  // namespace orvo::libvirt
