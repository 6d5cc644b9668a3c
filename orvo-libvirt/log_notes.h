#pragma once

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::libvirt {

// libvirt logs to standard error at warning level and above unless told
// otherwise, and some drivers warn on every call: the ESX driver writes
// "Unexpected 'callCount' property" and the like about four times a call
// against a server newer than it knows. Those lines report no failure, so
// they are shown only to a user who asked for libvirt's log, and a line that
// comes again and again is shown once, with its count at the end.

// libvirt's logging variables as the user set them (unset or empty: none).
struct LogSettings {
  std::string debug;    // LIBVIRT_DEBUG
  std::string filters;  // LIBVIRT_LOG_FILTERS
  std::string outputs;  // LIBVIRT_LOG_OUTPUTS
};

// What LIBVIRT_LOG_OUTPUTS must be for this run. Nobody asked for the log:
// an output that keeps everything away. Asked for: every output that would
// write to standard error writes to `relay` instead (a file name), at the
// level it would have had, the others as given. nullopt when nothing would
// reach standard error: then the variable stays as it is.
struct LogRouting {
  std::string outputs;
  bool relayed = false;  // some output writes to `relay`
};
std::optional<LogRouting> RouteLibvirtLog(const LogSettings& settings, const std::string& relay);

// Shows libvirt's log lines as they come, each distinct one once. A line
// that libvirt wrote ("2024-05-01 10:00:00.123+0000: 4242: warning : ...")
// counts as the same as another when all after its time and thread is the
// same; lines without that lead (the rest of a message over several lines)
// are always shown.
class NoteCollapser {
 public:
  // Takes the next bytes of the log; returns the lines to show now.
  std::string Take(std::string_view bytes);
  // The end of the log: a last line without its line feed, then for each
  // line that came more than once, in the order they first came, its text
  // after the time and thread and "(N times in all)".
  std::string Finish();

 private:
  std::string line(std::string_view text);

  std::string partial_;
  std::map<std::string, std::size_t, std::less<>> counts_;
  std::vector<const std::string*> order_;
};

// At most this many distinct lines are counted; beyond, lines are shown as
// they come, so that a debug log of a large host costs no more memory.
inline constexpr std::size_t kMaxCountedNotes = 4096;

// The part of a libvirt log line after its time and thread, or nullopt for a
// line without them.
std::optional<std::string_view> AfterTimeAndThread(std::string_view line);

}  // namespace orvo::libvirt
