#pragma once

namespace orvo::libvirt {

// Initialises libvirt (virInitialize) with its log routed as log_notes.h
// says: nowhere when nobody asked for it; else what would reach standard
// error goes through a pipe that a thread reads, writing each distinct line
// once, as it comes (with no thread to be had, it goes to standard error
// unrelayed, as the settings say). libvirt reads its logging variables then
// and only then; they are put back as they were right after, for whatever
// it starts (a local daemon, ssh). False when virInitialize fails.
bool InitializeWithLogRelay();

// Shows what is left and the counts of the lines that came again; nothing of
// libvirt's log is shown after. Before the helper's own error lines, so that
// those come last. Nothing when no relay was started.
void FinishLogRelay();

}  // namespace orvo::libvirt
