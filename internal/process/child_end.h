#pragma once

#include <variant>

namespace orvo::process {

// How a child's run came to its end: one of these, each with what it
// needs to be told apart, so that no number stands for two things.
struct Exited {
  int status = 0;
  bool operator==(const Exited&) const = default;
};
struct KilledBySignal {
  int signal = 0;
  bool operator==(const KilledBySignal&) const = default;
};
// Ended here: its deadline passed while it was still running.
struct EndedAtDeadline {
  bool operator==(const EndedAtDeadline&) const = default;
};
// Ended here: it wrote more standard output than is kept.
struct EndedForTooMuchOutput {
  bool operator==(const EndedForTooMuchOutput&) const = default;
};
// It never ran; `error` is the errno of the start that failed.
struct NotStarted {
  int error = 0;
  bool operator==(const NotStarted&) const = default;
};
// This process could not wait for it (poll failed, or it was reaped by
// someone else); `error` is the errno. It was ended.
struct WaitFailed {
  int error = 0;
  bool operator==(const WaitFailed&) const = default;
};

using ChildEnd = std::variant<NotStarted, Exited, KilledBySignal, EndedAtDeadline, EndedForTooMuchOutput, WaitFailed>;

// Whether the child ran to an end of its own, so that what it wrote is
// all it meant to write.
inline bool EndedByItself(const ChildEnd& end) { return std::holds_alternative<Exited>(end); }

}  // namespace orvo::process
