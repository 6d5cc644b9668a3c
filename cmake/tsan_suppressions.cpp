// What ThreadSanitizer leaves out of its reports, in every program of a
// build with ORVO_TSAN (compiled into each through orvo_sanitizers), so that
// a helper started by a test, whose environment is the test's own, reads it
// as well. Only reports from inside the system's libraries, which are not
// instrumented and are not ours to change.
extern "C" const char* __tsan_default_suppressions() {
  return
      // libtirpc decodes the padding after each XDR string into one static
      // scratch buffer that all threads share and nothing ever reads.
      "race:libtirpc.so.3\n"
      // GLib's slice allocator hands memory between threads through its own
      // futex locks and atomics, which ThreadSanitizer does not see.
      "race:libglib-2.0.so.0\n"
      // libvirt destroys a mutex it still holds when a connection fails to
      // open (the test driver refusing a node file, say).
      "mutex:libvirt.so.0\n";
}
