// Screens of `orvo list` with the built-in machines, shared by the list
// end-to-end tests. ESC is written "\x1b"; "─" is U+2500, "…" U+2026.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::e2e::list {

inline std::string Rule(int cells) {
  std::string rule;
  for (int i = 0; i < cells; ++i) rule += "─";
  return rule;
}

// The screen with no escape sequences and the table at its natural width.
inline const std::string kPlainScreen =
    " Virtual machines  Total: 2  Run: 1 \n"
    "\n"
    "Status    Name         vCPU  Memory  Datastore   \n" +
    Rule(49) +
    "\n"
    "Creating  Velmora VM   8     8       datastore   \n"
    "Running   Velmora VM2  18    8       datastore2  \n";

inline const std::string kTableHeaderColour =
    "\x1b[1;92mStatus\x1b[0m    \x1b[1;92mName\x1b[0m         \x1b[1;92mvCPU\x1b[0m  "
    "\x1b[1;92mMemory\x1b[0m  \x1b[1;92mDatastore\x1b[0m   \n";

inline const std::string kTableRowsColour =
    "\x1b[93mCreating\x1b[0m  Velmora VM   8     8       datastore   \n"   // yellow
    "\x1b[92mRunning\x1b[0m   Velmora VM2  18    8       datastore2  \n";  // green

// Palette256 and TrueColor: the bar's blue is palette 21, its grey 238.
inline const std::string kPaletteBar =
    "\x1b[48;5;21m \x1b[0m\x1b[3;97;48;5;21mVirtual machines\x1b[0m\x1b[48;5;21m \x1b[0m"
    "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mTotal: 2\x1b[0m\x1b[48;5;238m \x1b[0m"
    "\x1b[48;5;238m \x1b[0m\x1b[3;97;48;5;238mRun: 1\x1b[0m\x1b[48;5;238m \x1b[0m\n";

// Basic16: 21 falls back to bright blue (104), 238 to bright black (100).
inline const std::string kBasicBar =
    "\x1b[104m \x1b[0m\x1b[3;97;104mVirtual machines\x1b[0m\x1b[104m \x1b[0m"
    "\x1b[100m \x1b[0m\x1b[3;97;100mTotal: 2\x1b[0m\x1b[100m \x1b[0m"
    "\x1b[100m \x1b[0m\x1b[3;97;100mRun: 1\x1b[0m\x1b[100m \x1b[0m\n";

inline const std::string kPaletteScreen = kPaletteBar + "\n" + kTableHeaderColour + Rule(49) + "\n" + kTableRowsColour;
inline const std::string kBasicScreen = kBasicBar + "\n" + kTableHeaderColour + Rule(49) + "\n" + kTableRowsColour;

// Splits at LF; a final LF ends the last line and starts none.
inline std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  while (true) {
    size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

// Cells of a line without escape sequences whose characters are all one
// cell wide, as every character of these screens is.
inline int Cells(std::string_view line) {
  int cells = 0;
  for (unsigned char c : line) cells += (c & 0xC0) != 0x80;
  return cells;
}

}  // namespace orvo::e2e::list
