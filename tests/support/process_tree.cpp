/*
 * Reads the process table from /proc and picks out the processes that belong to a set of roots.
 * AllProcesses turns each stat line into an entry through ParseStat, ProcessesFrom filters one
 * such snapshot, and Describe prints a list. Nothing is kept between calls, so an entry may
 * describe a process that has since exited.
 */
#include "tests/support/process_tree.h"

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace orvo::e2e {

std::optional<ProcessEntry> ParseStat(std::string_view line) {
  const std::size_t open = line.find('(');
  const std::size_t close = line.rfind(')');
  if (open == std::string_view::npos || close == std::string_view::npos || close < open) return std::nullopt;
  ProcessEntry p;
  p.pid = static_cast<pid_t>(std::strtol(std::string(line.substr(0, open)).c_str(), nullptr, 10));
  p.name = std::string(line.substr(open + 1, close - open - 1));
  std::istringstream rest{std::string(line.substr(close + 1))};
  // Reading a char skips the blank before it: "42 (a) b) S 1 42 40" gives state S, parent 1, group
  // 42, session 40. A line that ends early fails the stream and is rejected below.
  rest >> p.state >> p.parent >> p.group >> p.session;
  if (!rest || p.pid <= 0) return std::nullopt;
  return p;
}

std::vector<ProcessEntry> AllProcesses() {
  std::vector<ProcessEntry> all;
  DIR* proc = ::opendir("/proc");
  if (proc == nullptr) return all;
  while (const dirent* entry = ::readdir(proc)) {
    char* end = nullptr;
    const long pid = std::strtol(entry->d_name, &end, 10);
    if (pid <= 0 || *end != '\0') continue;
    // A plain read: the process may be gone by now, and a stream would throw.
    std::string stat;
    const int fd = ::open((std::string("/proc/") + entry->d_name + "/stat").c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) continue;
    char buffer[1024];
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    ::close(fd);
    if (n <= 0) continue;
    stat.assign(buffer, static_cast<std::size_t>(n));
    if (std::optional<ProcessEntry> p = ParseStat(stat)) all.push_back(std::move(*p));
  }
  ::closedir(proc);
  return all;
}

std::vector<ProcessEntry> ProcessesFrom(const std::set<pid_t>& roots) {
  const std::vector<ProcessEntry> all = AllProcesses();
  std::set<pid_t> found;
  for (const ProcessEntry& p : all)
    if (roots.count(p.pid) || roots.count(p.group) || roots.count(p.session)) found.insert(p.pid);
  // A child may be listed before its parent, so passes repeat until one adds nothing. With root 10
  // and the order 30 (parent 20), 20 (parent 10), the first pass adds 20 and the second 30.
  for (bool grew = true; grew;) {
    grew = false;
    for (const ProcessEntry& p : all)
      if (!found.count(p.pid) && found.count(p.parent)) {
        found.insert(p.pid);
        grew = true;
      }
  }
  std::vector<ProcessEntry> from;
  for (const ProcessEntry& p : all)
    if (found.count(p.pid)) from.push_back(p);
  return from;
}

std::string Describe(const std::vector<ProcessEntry>& processes) {
  std::string text;
  for (const ProcessEntry& p : processes)
    text += std::to_string(p.pid) + " " + p.name + " " + p.state + " (session " + std::to_string(p.session) + ")\n";
  return text;
}

}  // namespace orvo::e2e
