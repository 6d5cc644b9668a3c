/*
 * Finds where a process belongs from its /proc stat line. The reader fetches the line into a local
 * buffer, and the parser walks views of it, each number taken shortening the view. The result
 * holds plain values, so it outlives the buffer.
 */
#include "internal/process/process_stat.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>

namespace orvo::process {
namespace {

// One number after blanks; advances `rest` past it.
bool number(std::string_view& rest, long& value) {
  // from_chars skips no blanks itself, so they go first; it accepts a minus sign, so ranges are
  // the caller's to check.
  const std::size_t start = rest.find_first_not_of(' ');
  if (start == std::string_view::npos) return false;
  rest.remove_prefix(start);
  const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
  if (error != std::errc{} || end == rest.data()) return false;
  rest.remove_prefix(static_cast<std::size_t>(end - rest.data()));
  return true;
}

}  // namespace

std::optional<ProcessStat> ParseProcessStat(std::string_view line) {
  const std::size_t open = line.find(" (");
  // For "42 (a) b) S 1 42 42", `open` is 2 and `close` is 8: the name's own ")" at 5 is passed
  // over.
  const std::size_t close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  std::string_view head = line.substr(0, open);
  long pid = 0;
  // The head must be used up: "42x" leaves "x" and is refused.
  if (!number(head, pid) || !head.empty() || pid <= 0) return std::nullopt;
  std::string_view rest = line.substr(close + 1);
  if (rest.size() < 2 || rest[0] != ' ' || rest[1] == ' ') return std::nullopt;
  ProcessStat stat;
  stat.pid = static_cast<pid_t>(pid);
  stat.state = rest[1];
  rest.remove_prefix(2);
  long parent = 0;
  long group = 0;
  long session = 0;
  if (!number(rest, parent) || !number(rest, group) || !number(rest, session)) return std::nullopt;
  stat.parent = static_cast<pid_t>(parent);
  stat.group = static_cast<pid_t>(group);
  stat.session = static_cast<pid_t>(session);
  return stat;
}

std::optional<ProcessStat> ReadProcessStat(pid_t pid) {
#if defined(__linux__)
  char path[64];
  std::snprintf(path, sizeof path, "/proc/%ld/stat", static_cast<long>(pid));
  // A plain read: the process may be gone by now.
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  // The wanted fields stand early in the line, so a cut at 1024 bytes costs none of them.
  char buffer[1024];
  ssize_t n;
  do {
    n = ::read(fd, buffer, sizeof buffer);
  } while (n < 0 && errno == EINTR);
  ::close(fd);
  if (n <= 0) return std::nullopt;
  return ParseProcessStat(std::string_view(buffer, static_cast<std::size_t>(n)));
#else
  (void)pid;
  return std::nullopt;
#endif
}

}  // namespace orvo::process
