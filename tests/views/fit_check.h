// Checks of a machine screen fitted to a terminal, shared by the view's unit
// tests and the end-to-end tests. They read plain screens whose characters
// are each one cell wide ("…" is U+2026, "─" U+2500).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace orvo::fitcheck {

// What a machine's row must show, cell by cell, when its column is shown.
struct Shown {
  std::string status, name, cpu, memory, datastore, host;
};

// The characters of a line, one string each.
inline std::vector<std::string> Chars(std::string_view line) {
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < line.size(); ++i) {
    if ((static_cast<unsigned char>(line[i]) & 0xC0) == 0x80 && !chars.empty()) {
      chars.back().push_back(line[i]);
    } else {
      chars.emplace_back(1, line[i]);
    }
  }
  return chars;
}

inline std::vector<std::string> SplitLines(std::string_view text);

// The cells of a screen's table at its natural width (its heading line's).
inline int NaturalWidth(std::string_view naturalScreen) {
  return static_cast<int>(Chars(SplitLines(naturalScreen).at(2)).size());
}

inline std::vector<std::string> SplitLines(std::string_view text) {
  std::vector<std::string> lines;
  if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
  while (true) {
    const std::size_t end = text.find('\n');
    lines.emplace_back(text.substr(0, end));
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

// Every fault of `screen` (a bar, an empty line, the heading line, the rule
// and one line per machine) in a terminal `width` columns wide, one text
// each; none when the screen is fitted as it should be: every line inside the
// terminal, however wide, one line per machine, headings whole (but
// where the terminal is narrower than "Name"), the Name column always there,
// two spaces between cells, status labels and figures whole, and text cells
// whole or cut with "…" to no fewer than 8 cells unless the name is all
// that is left.
inline std::vector<std::string> Faults(const std::string& screen, const std::vector<Shown>& machines, bool withHost,
                                       int width) {
  std::vector<std::string> faults;
  const std::vector<std::string> lines = SplitLines(screen);
  if (lines.size() != machines.size() + 4) {
    faults.push_back(std::to_string(lines.size()) + " lines for " + std::to_string(machines.size()) + " machines");
    return faults;
  }
  for (std::size_t i = 2; i < lines.size(); ++i) {
    const std::size_t cells = Chars(lines[i]).size();
    if (cells > static_cast<std::size_t>(width)) faults.push_back("too wide: " + lines[i]);
  }

  // The headings shown, where each starts.
  std::vector<std::string> headings = {"Status", "Name", "vCPU", "Memory", "Datastore"};
  if (withHost) headings.push_back("Host");
  const std::vector<std::string> head = Chars(lines[2]);
  std::vector<std::size_t> starts;
  std::vector<std::size_t> kinds;  // index into `headings`
  std::size_t next = 0;
  for (std::size_t i = 0; i < head.size();) {
    if (head[i] == " ") {
      ++i;
      continue;
    }
    std::string word;
    const std::size_t start = i;
    while (i < head.size() && head[i] != " ") word += head[i++];
    while (next < headings.size() && headings[next] != word) ++next;
    if (next == headings.size()) {
      // Only a terminal narrower than the heading may cut it, and then the
      // name is all there is.
      if (width < 4 && start == 0 && word.size() >= 3 && word.substr(word.size() - 3) == "…") {
        starts.push_back(0);
        kinds.push_back(1);
        break;
      }
      faults.push_back("heading cut or out of order: " + lines[2]);
      return faults;
    }
    starts.push_back(start);
    kinds.push_back(next++);
  }
  bool name = false;
  for (std::size_t k : kinds) name = name || k == 1;
  if (!name) faults.push_back("no Name column: " + lines[2]);

  for (std::size_t m = 0; m < machines.size(); ++m) {
    const std::vector<std::string> row = Chars(lines[4 + m]);
    const Shown& want = machines[m];
    const std::string* wanted[] = {&want.status, &want.name, &want.cpu, &want.memory, &want.datastore, &want.host};
    for (std::size_t c = 0; c < starts.size(); ++c) {
      const std::size_t end = c + 1 < starts.size() ? starts[c + 1] : row.size();
      if (c + 1 < starts.size() && (end < 2 || end > row.size() || row[end - 1] != " " || row[end - 2] != " ")) {
        faults.push_back("cells without two spaces between them: " + lines[4 + m]);
        continue;
      }
      std::vector<std::string> cell(row.begin() + std::min(starts[c], row.size()),
                                    row.begin() + std::min(end, row.size()));
      while (!cell.empty() && cell.back() == " ") cell.pop_back();
      std::string got;
      for (const std::string& ch : cell) got += ch;
      const std::string& full = *wanted[kinds[c]];
      if (got == full) continue;
      const bool text = kinds[c] == 1 || kinds[c] == 4 || kinds[c] == 5;
      const bool cutAtEnd = !cell.empty() && cell.back() == "…" && full.starts_with(got.substr(0, got.size() - 3));
      // A host may be cut at its start instead, so that two hosts alike at
      // the start stay apart.
      const bool cutAtStart = kinds[c] == 5 && !cell.empty() && cell.front() == "…" && full.ends_with(got.substr(3));
      const bool cut = cutAtEnd || cutAtStart;
      const bool readable = cell.size() >= 8 || starts.size() == 1;
      if (!text || !cut || !readable) faults.push_back("cell \"" + got + "\" for \"" + full + "\": " + lines[4 + m]);
    }
  }
  return faults;
}

}  // namespace orvo::fitcheck
