#pragma once

#include <chrono>
#include <string>

namespace orvo::entity {

// The variables a listing is set up by: the connection URIs, separated by
// white space, and how long each host has to answer, in seconds. The service
// reads them; messages name them.
inline constexpr const char* kConnectVariable = "ORVO_CONNECT";
inline constexpr const char* kTimeoutVariable = "ORVO_TIMEOUT";

inline constexpr std::chrono::milliseconds kDefaultDeadline{10'000};
// An hour: longer is a mistake in the value (milliseconds given as seconds)
// more often than a host that needs it.
inline constexpr std::chrono::milliseconds kLongestDeadline{3'600'000};

// The programs that list a URI's machines, so that neither libvirt nor the
// vSphere client's libraries ever load into orvo.
inline constexpr const char* kLibvirtHelper = "orvo-libvirt";
inline constexpr const char* kVSphereHelper = "orvo-vsphere";

// Why a value of ORVO_TIMEOUT cannot be taken: nothing may be asked of any
// host under it.
struct DeadlineRefusal {
  enum class Why {
    Empty,
    NotANumber,             // anything but digits with at most one point
    FinerThanAMillisecond,  // a digit other than 0 past the third after the point
    NotMoreThanZero,
    TooLong,  // past kLongestDeadline
  };
  Why why = Why::Empty;
  std::string value;  // as given, raw
  bool operator==(const DeadlineRefusal&) const = default;
};

}  // namespace orvo::entity
