#pragma once

#include <sys/types.h>

#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::e2e {

struct ProcessEntry {
  pid_t pid = 0;
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
  char state = '?';  // 'Z' for a zombie
  std::string name;  // the command name, as /proc gives it
};

// A line of /proc/PID/stat ("PID (NAME) STATE PPID PGRP SESSION ..."); the
// name may hold blanks and parentheses, so it ends at the last ")".
std::optional<ProcessEntry> ParseStat(std::string_view line);

// Every process of the system, read from /proc.
std::vector<ProcessEntry> AllProcesses();

// The processes that come from `roots`: the roots themselves, every process
// whose process group or session is one of them, and the descendants of all
// these. Zombies count: somebody still has to reap them.
std::vector<ProcessEntry> ProcessesFrom(const std::set<pid_t>& roots);

// "pid name state" for each, one a line, for a failure message.
std::string Describe(const std::vector<ProcessEntry>& processes);

}  // namespace orvo::e2e
