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

}  // namespace orvo::libvirt
