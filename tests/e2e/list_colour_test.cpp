// Colour of the list screen as the environment and standard output decide it.
#include <gtest/gtest.h>

#include "tests/e2e/list_screens.h"
#include "tests/support/run_orvo.h"

namespace orvo::e2e {
namespace {

using Env = std::vector<std::pair<std::string, std::string>>;

// Each row is one run of the list with its own variables, matched byte for byte. Read together,
// the rows fix the precedence: a non-empty NO_COLOR, even "0", beats CLICOLOR_FORCE=1, while an
// empty one counts as unset. CLICOLOR=0 turns colour off on a terminal ("false" does not), and
// CLICOLOR_FORCE=1 overrides that. Forcing colour on a pipe gives the basic screen even with
// TERM=xterm-256color.
TEST(ListColour, ChosenByTerminalAndEnvironment) {
  struct Case {
    bool terminal;  // standard output on a pseudo-terminal
    Env env;
    const std::string& want;
  } cases[] = {
      {true, {{"TERM", "xterm-256color"}}, list::kPaletteScreen},
      {true, {{"COLORTERM", "truecolor"}}, list::kPaletteScreen},  // TrueColor: same bytes
      {true, {{"TERM", "xterm-kitty"}}, list::kPaletteScreen},
      {true, {{"TERM", "screen-256color"}, {"COLORTERM", "24bit"}}, list::kPaletteScreen},
      {true, {{"TERM", "xterm"}}, list::kBasicScreen},
      {true, {{"TERM", "xterm-color"}}, list::kBasicScreen},
      {true, {{"TERM", "linux"}}, list::kBasicScreen},
      {true, {}, list::kPlainScreen},  // no TERM
      {true, {{"TERM", "dumb"}}, list::kPlainScreen},
      {true, {{"TERM", "XTERM-256COLOR"}}, list::kPlainScreen},  // TERM is compared with case
      {true, {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}}, list::kPlainScreen},
      {true, {{"TERM", "xterm-256color"}, {"NO_COLOR", "0"}}, list::kPlainScreen},
      {true, {{"TERM", "xterm-256color"}, {"NO_COLOR", ""}}, list::kPaletteScreen},
      {true, {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}}, list::kPlainScreen},
      {true, {{"TERM", "xterm-256color"}, {"CLICOLOR", "0"}}, list::kPlainScreen},
      {true, {{"TERM", "xterm-256color"}, {"CLICOLOR", "0"}, {"CLICOLOR_FORCE", "1"}}, list::kPaletteScreen},
      {true, {{"TERM", "xterm-256color"}, {"CLICOLOR", "false"}}, list::kPaletteScreen},
      {true, {{"TERM", "xterm-256color"}, {"CI", "1"}}, list::kPlainScreen},
      {true, {{"TERM", "dumb"}, {"CLICOLOR_FORCE", "1"}}, list::kBasicScreen},
      {false, {{"TERM", "xterm-256color"}}, list::kPlainScreen},  // a pipe
      {false, {{"CLICOLOR_FORCE", "1"}}, list::kBasicScreen},
      {false, {{"TERM", "xterm-256color"}, {"CLICOLOR_FORCE", "1"}}, list::kBasicScreen},
      {false, {{"CLICOLOR_FORCE", "0"}}, list::kPlainScreen},
  };
  for (const Case& c : cases) {
    RunOptions options;
    options.args = {"list"};
    options.env = c.env;
    options.stdoutTerminal = c.terminal;
    RunResult r = RunProcess(options);
    // Names the row in a failure, as in "terminal TERM=xterm-256color NO_COLOR=1". The checks
    // below are EXPECT, so one bad row does not keep the later ones from running.
    std::string label = c.terminal ? "terminal" : "pipe";
    for (const auto& [name, value] : c.env) label += " " + name + "=" + value;
    EXPECT_EQ(r.out, c.want) << label;
    EXPECT_EQ(r.status, 0) << label;
  }
}

TEST(ListColour, FittedAndColouredTogether) {
  // A 40-column terminal on standard input, colour on standard output: the
  // wrapped label closes its colour before the break and opens it after.
  RunOptions options;
  options.args = {"list"};
  options.env = {{"TERM", "xterm-256color"}};
  options.stdoutTerminal = true;
  options.stdinColumns = 40;
  RunResult r = RunProcess(options);
  // With their padding the columns take 9, 12, 3, 4 and 12 cells, 40 in all; escape sequences take
  // none. "Creating" has 7 cells for its text and breaks into "Creatin" and "g": the break closes
  // the colour with "\x1b[m", the end of the label with "\x1b[0m". The lone 8 on the last line is
  // the second digit of 18 vCPUs, wrapped below its 1.
  EXPECT_EQ(r.out, list::kPaletteBar +
                       "\n"
                       "\x1b[1;92mStatus\x1b[0m   \x1b[1;92mName\x1b[0m        \x1b[1;92mv\x1b[0m  "
                       "\x1b[1;92mMe\x1b[0m  \x1b[1;92mDatastore\x1b[0m   \n" +
                       list::Rule(40) +
                       "\n"
                       "\x1b[93mCreatin\x1b[m  Velmora VM  8  8   datastore   \n"
                       "\x1b[93mg\x1b[0m                                       \n"
                       "\x1b[92mRunning\x1b[0m  Velmora     1  8   datastore2  \n"
                       "         VM2         8                  \n");
}

}  // namespace
}  // namespace orvo::e2e
