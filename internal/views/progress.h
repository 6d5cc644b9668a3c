#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "internal/style/terminal_output.h"

namespace orvo::views {

// Takes the cursor to the start of the line and clears it: what is left
// once the progress line has gone.
inline constexpr std::string_view kProgressErase = "\r\x1b[K";

// The bytes that show how many of `total` hosts have answered: a carriage
// return, the text and an erase to the end of the line, so that each line
// writes over the one before. The text stays narrower than `columns`, as a
// line that wrapped could not be written over; where not even the shortest
// form fits, the bytes only erase. `columns` 0: the width is unknown, and
// the text is written whole.
std::string ProgressLine(std::size_t answered, std::size_t total, int columns);

// Whether the line goes to the stream `fd`: only to a terminal (and never
// under CI, which counts as none, as it does for colour), and only where
// TERM names one that can erase a line (not empty, not "dumb").
bool ProgressWanted(int fd, const style::EnvironmentReader& env);

// One run's progress on standard error.
struct Progress {
  // Decided at the first line to show, so that a run that never waits long
  // (the sample, one near host) does not even ask what standard error is.
  std::optional<bool> wanted;
  bool shown = false;        // something is on the line and must be erased
  std::size_t answered = 0;  // what the line shows
  std::size_t total = 0;
};

// Writes the line anew, fitted to the width standard error has now, when
// standard error and the environment want it.
void ShowProgress(Progress& progress, std::size_t answered, std::size_t total);

// Writes the line shown anew, fitted to the width standard error has now:
// after a resize, a line wider than the terminal would wrap and leave a
// piece behind.
void RefitProgress(Progress& progress);

// Erases the line if it was shown; standard error is then as it was before.
void EraseProgress(Progress& progress);

}  // namespace orvo::views
