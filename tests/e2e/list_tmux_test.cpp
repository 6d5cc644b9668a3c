// `orvo list` in a real terminal emulator: tmux runs it in a pane of a given
// width, and the pane is read back with its colours to check what a person
// sees there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/e2e/list_screens.h"
#include "tests/support/tmux.h"
#include "tests/support/tools.h"

namespace orvo::e2e {
namespace {

// What one character cell of the pane shows.
struct Cell {
  std::string text;  // one character, UTF-8
  bool bold = false;
  bool italic = false;
  std::string fg;  // "92" for a basic colour, "5;21" for a palette colour; "" default
  std::string bg;
};

using Screen = std::vector<std::vector<Cell>>;

// Reads the SGR sequences that capture-pane writes and gives every character
// the attributes in force where it stands.
Screen parseCapture(const std::string& capture) {
  Screen screen;
  Cell pen;
  for (const std::string& line : list::Lines(capture)) {
    std::vector<Cell>& row = screen.emplace_back();
    for (size_t i = 0; i < line.size();) {
      if (line[i] == '\x1b' && i + 1 < line.size() && line[i + 1] == '[') {
        size_t end = line.find('m', i);
        std::vector<int> params;
        std::string digits;
        for (size_t j = i + 2; j <= end; ++j) {
          if (line[j] == ';' || line[j] == 'm') {
            params.push_back(digits.empty() ? 0 : std::stoi(digits));
            digits.clear();
          } else {
            digits += line[j];
          }
        }
        for (size_t p = 0; p < params.size(); ++p) {
          int n = params[p];
          if (n == 0) pen = Cell{};
          else if (n == 1) pen.bold = true;
          else if (n == 3) pen.italic = true;
          else if (n == 22) pen.bold = false;
          else if (n == 23) pen.italic = false;
          else if (n == 39) pen.fg.clear();
          else if (n == 49) pen.bg.clear();
          else if ((n >= 30 && n <= 37) || (n >= 90 && n <= 97)) pen.fg = std::to_string(n);
          else if ((n >= 40 && n <= 47) || (n >= 100 && n <= 107)) pen.bg = std::to_string(n);
          else if ((n == 38 || n == 48) && p + 2 < params.size() && params[p + 1] == 5) {
            (n == 38 ? pen.fg : pen.bg) = "5;" + std::to_string(params[p + 2]);
            p += 2;
          }
        }
        i = end + 1;
        continue;
      }
      size_t length = 1;
      while (i + length < line.size() && (static_cast<unsigned char>(line[i + length]) & 0xC0) == 0x80) ++length;
      Cell cell = pen;
      cell.text = line.substr(i, length);
      row.push_back(cell);
      i += length;
    }
  }
  return screen;
}

std::string text(const std::vector<Cell>& row, size_t from = 0, size_t count = std::string::npos) {
  std::string out;
  for (size_t i = from; i < row.size() && i - from < count; ++i) out += row[i].text;
  return out;
}

std::string trimmed(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

// Every cell of row[from, from + count) passes `check`.
template <typename Check>
void expectCells(const std::vector<Cell>& row, size_t from, size_t count, Check check, const std::string& what) {
  ASSERT_GE(row.size(), from + count) << what;
  for (size_t i = from; i < from + count; ++i) EXPECT_TRUE(check(row[i])) << what << ", cell " << i;
}

// The pane with colours and the blanks at line ends, once `marker` shows or
// after ten seconds.
std::string captureWhenShown(Tmux& tmux, const std::string& marker) {
  tmux.WaitUntil([&](const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
      if (line.find(marker) != std::string::npos) return true;
    }
    return false;
  });
  return tmux.Capture({"-e", "-N"});
}

// Runs the program in a clean environment that asks for 256 colours, then
// keeps the pane open so that it can be read.
std::string listCommand() { return std::string("env -i TERM=xterm-256color ") + ORVO_BINARY + " list; exec cat"; }

const auto plainCell = [](const Cell& c) { return !c.bold && !c.italic && c.fg.empty() && c.bg.empty(); };

void expectSummaryBar(const std::vector<Cell>& bar) {
  EXPECT_EQ(text(bar), " Virtual machines  Total: 2  Run: 1 ");
  // White italics on blue, then on grey; the padding only coloured behind.
  auto onBlue = [](const Cell& c) { return c.bg == "5;21"; };
  auto onGrey = [](const Cell& c) { return c.bg == "5;238"; };
  auto whiteItalic = [](const Cell& c) { return c.italic && c.fg == "97" && !c.bold; };
  expectCells(bar, 0, 18, onBlue, "heading background");
  expectCells(bar, 1, 16, whiteItalic, "heading text");
  expectCells(bar, 18, 18, onGrey, "counts background");
  expectCells(bar, 19, 8, whiteItalic, "total text");
  expectCells(bar, 29, 6, whiteItalic, "running text");
  for (size_t padding : {0, 17, 18, 27, 28, 35}) EXPECT_FALSE(bar[padding].italic) << padding;
}

TEST(ListInTmux, EightyColumns) {
  if (!IsInstalled("tmux")) GTEST_SKIP() << "tmux is not installed; the terminal emulator check needs it";
  Tmux tmux("list");
  tmux.Start(80, listCommand(), 24);
  Screen screen = parseCapture(captureWhenShown(tmux, "datastore2"));
  ASSERT_GE(screen.size(), 6u);

  expectSummaryBar(screen[0]);
  EXPECT_TRUE(screen[1].empty());

  const std::vector<Cell>& header = screen[2];
  EXPECT_EQ(text(header), "Status          Name            vCPU            Memory          Datastore       ");
  auto boldGreen = [](const Cell& c) { return c.bold && c.fg == "92" && c.bg.empty(); };
  expectCells(header, 0, 6, boldGreen, "Status");
  expectCells(header, 6, 10, plainCell, "after Status");
  expectCells(header, 16, 4, boldGreen, "Name");
  expectCells(header, 32, 4, boldGreen, "vCPU");
  expectCells(header, 48, 6, boldGreen, "Memory");
  expectCells(header, 64, 9, boldGreen, "Datastore");

  EXPECT_EQ(text(screen[3]), list::Rule(80));
  expectCells(screen[3], 0, 80, plainCell, "rule");

  EXPECT_EQ(text(screen[4]), "Creating        Velmora VM      8               8               datastore       ");
  expectCells(
      screen[4], 0, 8, [](const Cell& c) { return c.fg == "93" && !c.bold; }, "Creating");
  expectCells(screen[4], 8, 72, plainCell, "first row");
  EXPECT_EQ(text(screen[5]), "Running         Velmora VM2     18              8               datastore2      ");
  expectCells(
      screen[5], 0, 7, [](const Cell& c) { return c.fg == "92" && !c.bold; }, "Running");
  expectCells(screen[5], 7, 73, plainCell, "second row");

  for (size_t row = 6; row < screen.size(); ++row) EXPECT_EQ(trimmed(text(screen[row])), "") << row;
}

TEST(ListInTmux, FortyColumns) {
  if (!IsInstalled("tmux")) GTEST_SKIP() << "tmux is not installed; the terminal emulator check needs it";
  Tmux tmux("list");
  tmux.Start(40, listCommand(), 24);
  Screen screen = parseCapture(captureWhenShown(tmux, "datastore2"));
  ASSERT_GE(screen.size(), 8u);

  // The bar keeps its 36 cells; the table wraps inside 40.
  expectSummaryBar(screen[0]);
  const char* const table[] = {
      "Status   Name        v  Me  Datastore   ",
      nullptr,  // the rule
      "Creatin  Velmora VM  8  8   datastore   ",
      "g                                       ",
      "Running  Velmora     1  8   datastore2  ",
      "         VM2         8                  ",
  };
  for (size_t i = 0; i < std::size(table); ++i) {
    EXPECT_EQ(text(screen[2 + i]), table[i] ? std::string(table[i]) : list::Rule(40)) << "row " << 2 + i;
  }
  auto yellow = [](const Cell& c) { return c.fg == "93"; };
  expectCells(screen[4], 0, 7, yellow, "Creatin");
  expectCells(screen[5], 0, 1, yellow, "g, the wrapped end of Creating");
  expectCells(screen[5], 1, 39, plainCell, "after the wrapped label");
  expectCells(
      screen[6], 0, 7, [](const Cell& c) { return c.fg == "92"; }, "Running");
  expectCells(
      screen[2], 9, 4, [](const Cell& c) { return c.bold && c.fg == "92"; }, "Name");
  for (size_t row = 8; row < screen.size(); ++row) EXPECT_EQ(trimmed(text(screen[row])), "") << row;
}

}  // namespace
}  // namespace orvo::e2e
