#pragma once

#include <sys/types.h>

#include <optional>
#include <string_view>

namespace orvo::process {

// The fields of a line of /proc/PID/stat that say where a process belongs.
struct ProcessStat {
  pid_t pid = 0;
  char state = '?';  // 'Z' for a zombie, 'T' when stopped
  pid_t parent = 0;
  pid_t group = 0;
  pid_t session = 0;
};

// "PID (NAME) STATE PPID PGRP SESSION ...": the name may hold anything,
// blanks and ")" too, so it ends at the last ")". Nothing for a line that
// is not of that form.
std::optional<ProcessStat> ParseProcessStat(std::string_view line);

// The stat of process `pid` now, where the system has /proc; nothing when
// it has none or the process is gone.
std::optional<ProcessStat> ReadProcessStat(pid_t pid);

}  // namespace orvo::process
