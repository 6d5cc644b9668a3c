#pragma once

namespace orvo::vsphere {

// SIGTERM (orvo ending this helper at its deadline or at its own end) and
// SIGINT (Ctrl-C when run by hand) ask the listing to stop: the request in
// flight is abandoned, and a session that logged in is logged out in the
// little time orvo gives before it kills the helper. A signal ignored at the
// start stays ignored.
void CatchEndingSignals();

// The signal that asked, or 0.
int EndingSignal();

// Readable once a signal asked (a byte is written to it then and never
// read), so that a wait can include it; -1 when none could be made.
int EndingDescriptor();

// Ends this process as the signal that asked would have at its default
// action.
[[noreturn]] void EndAsAsked();

}  // namespace orvo::vsphere
