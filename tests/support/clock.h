#pragma once

namespace orvo::e2e {

// Seconds on the monotonic clock: for deadlines that a change of the wall
// clock must not move.
double MonotonicSeconds();

// Sleeps the whole time even when a signal interrupts it.
void SleepSeconds(double seconds);

}  // namespace orvo::e2e
