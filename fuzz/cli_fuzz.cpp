// The whole command line in process: arbitrary argument lists under arbitrary
// colour and completion settings, through resolution, flag parsing, help,
// errors, the list screen and completion requests. Output goes to the sinks'
// capture strings; the checks are what a user or a shell script relies on.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "cmd/cli.h"
#include "fuzz/fuzz_input.h"
#include "internal/output/exit.h"
#include "internal/output/sink.h"
#include "internal/style/color_mode_override.h"
#include "tests/e2e/list_screens.h"

namespace {

using namespace orvo::fuzz;
using orvo::style::ColorMode;

const char* const kVariables[] = {
    "NO_COLOR",
    "CLICOLOR",
    "CLICOLOR_FORCE",
    "CI",
    "TERM",
    "COLORTERM",
    "TERM_PROGRAM",
    "GOOGLE_CLOUD_SHELL",
    "ORVO_COMPLETION_DESCRIPTIONS",
    "CMDLINE_COMPLETION_DESCRIPTIONS",
    "ORVO_ACTIVE_HELP",
    "CMDLINE_ACTIVE_HELP",
};
const char* const kValues[] = {
    "0",         "1",         "true",  "false", "F",    "xterm", "xterm-256color", "screen-256color",
    "truecolor", "TRUECOLOR", "24bit", "yes",   "tmux", "dumb",  "xterm-kitty",    "00",
};
// The completion debug file: never a real file, so a run leaves nothing
// behind. /dev/full opens and then fails every write.
const char* const kDebugFiles[] = {"/dev/null", "/dev/full", "/nonexistent-orvo-dir/log"};

// An exit that gets past Run's own interception ends up here.
struct EscapedExit {
  int status;
};
[[noreturn]] void throwEscapedExit(int status) { throw EscapedExit{status}; }

struct Outcome {
  int status;
  std::string out, err;
  bool operator==(const Outcome&) const = default;
};

Outcome RunOnce(const std::vector<std::string>& args) {
  Outcome o{};
  orvo::output::Stdout().capture = &o.out;
  orvo::output::Stderr().capture = &o.err;
  try {
    o.status = orvo::cmd::Run(args);
  } catch (const EscapedExit& e) {
    Fail("an exit got past the in-process entry", std::to_string(e.status));
  }
  orvo::output::Stdout().capture = nullptr;
  orvo::output::Stderr().capture = nullptr;
  return o;
}

std::string Describe(const std::vector<std::string>& args, const Outcome& o) {
  std::string d = "args:";
  for (const std::string& a : args) d += " [" + a + "]";
  return d + " status " + std::to_string(o.status) + "\nout: " + o.out + "\nerr: " + o.err;
}

bool IsListScreenRun(const std::vector<std::string>& args) {
  if (args.empty() || (args[0] != "list" && args[0] != "l")) return false;
  for (size_t i = 1; i < args.size(); ++i)
    if (args[i].empty() || args[i][0] == '-') return false;
  return true;
}

void Check(const std::vector<std::string>& args, const Outcome& o, std::optional<ColorMode> mode,
           const char* debugFile) {
  const std::string d = Describe(args, o);
  ORVO_FUZZ_CHECK(o.status == 0 || o.status == 1 || o.status == 2, d);
  if (o.status == 0) ORVO_FUZZ_CHECK(!o.err.starts_with("Error: "), d);
  // A failed run names its error first and again on the last lines.
  if (o.status == 2) {
    ORVO_FUZZ_CHECK(o.err.starts_with("Error: "), d);
    std::string_view first = Lines(o.err)[0].substr(7);
    ORVO_FUZZ_CHECK(o.err.find("\n" + std::string(first) + "\n") != std::string::npos, d);
  }
  // Status 1 is kept for a completion debug file that takes no text; its
  // error is the last line, after the diagnostic that could not be logged.
  if (o.status == 1) {
    ORVO_FUZZ_CHECK(debugFile && std::string(debugFile) == "/dev/full", d);
    std::vector<std::string_view> lines = Lines(o.err);
    ORVO_FUZZ_CHECK(lines.size() >= 2 && lines[lines.size() - 2].starts_with("Error: "), d);
  }
  if (!o.out.empty()) ORVO_FUZZ_CHECK(o.out.back() == '\n', d);
  if (!o.err.empty()) ORVO_FUZZ_CHECK(o.err.back() == '\n', d);

  // Nothing on standard output repeats the user's words: it is always
  // well-formed text, and plain output carries no escape sequence.
  ORVO_FUZZ_CHECK(ValidUtf8(o.out), d);
  if (mode == ColorMode::Plain) ORVO_FUZZ_CHECK(o.out.find('\x1b') == std::string::npos, d);
  // The list screen for the built-in machines at natural width, in the
  // colours of the mode, however many runs came before in this process.
  if (mode && IsListScreenRun(args) && !::isatty(0)) {
    const std::string& screen = *mode == ColorMode::Plain     ? orvo::e2e::list::kPlainScreen
                                : *mode == ColorMode::Basic16 ? orvo::e2e::list::kBasicScreen
                                                              : orvo::e2e::list::kPaletteScreen;
    ORVO_FUZZ_CHECK(o.out == screen, d);
  }

  // A completion answer is what the shell scripts parse: candidates, one a
  // line, then ":" and the directive, which is 0 or 4 for this program.
  const std::string_view ended = "Completion ended with directive: ";
  std::vector<std::string_view> errLines = Lines(o.err);
  if (o.status == 0 && errLines.size() >= 2 && errLines[errLines.size() - 2].starts_with(ended)) {
    std::vector<std::string_view> lines = Lines(o.out);
    ORVO_FUZZ_CHECK(lines.size() >= 2 && lines.back().empty(), d);
    std::string_view directive = lines[lines.size() - 2];
    ORVO_FUZZ_CHECK(directive == ":0" || directive == ":4", d);
    for (size_t i = 0; i + 2 < lines.size(); ++i) {
      std::string_view c = lines[i];
      ORVO_FUZZ_CHECK(!c.empty() && c.front() != ' ' && c.back() != ' ', d);
      ORVO_FUZZ_CHECK(c.find('\t') == c.rfind('\t'), d);
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  orvo::output::SetExitHandler(throwEscapedExit);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};

  // Most runs pin a colour mode so every mode's output is reached in one
  // process; the rest leave it to detection from the variables below.
  static const std::optional<ColorMode> kModes[] = {ColorMode::Plain, ColorMode::Basic16, ColorMode::Palette256,
                                                    ColorMode::TrueColor, std::nullopt};
  std::optional<ColorMode> mode = kModes[in.Byte() % std::size(kModes)];

  for (const char* name : kVariables) {
    uint8_t pick = in.Byte() % (std::size(kValues) + 3);
    if (pick == 0 || pick == 1) {
      ::unsetenv(name);
    } else if (pick == 2) {
      ::setenv(name, "", 1);
    } else {
      ::setenv(name, kValues[pick - 3], 1);
    }
  }
  uint8_t pick = in.Byte() % (std::size(kDebugFiles) + 2);
  const char* debugFile = pick < std::size(kDebugFiles) ? kDebugFiles[pick] : nullptr;
  if (debugFile) {
    ::setenv("BASH_COMP_DEBUG_FILE", debugFile, 1);
  } else {
    ::unsetenv("BASH_COMP_DEBUG_FILE");
  }

  // The rest is the argument list, arguments separated by NUL bytes.
  std::vector<std::string> args;
  std::string_view rest = in.Rest();
  if (!rest.empty()) {
    for (size_t start = 0;;) {
      size_t nul = rest.find('\0', start);
      args.emplace_back(rest.substr(start, nul == std::string_view::npos ? nul : nul - start));
      if (nul == std::string_view::npos || args.size() == 24) break;
      start = nul + 1;
    }
  }

  std::optional<orvo::style::ColorMode> previous = orvo::style::SetColorModeOverride(mode);
  Outcome first = RunOnce(args);
  // A run starts from a fresh command tree: the same words give the same
  // answer every time.
  Outcome second = RunOnce(args);
  orvo::style::SetColorModeOverride(previous);

  Check(args, first, mode, debugFile);
  ORVO_FUZZ_CHECK(first == second, Describe(args, first) + "\nsecond run:\n" + Describe(args, second));
  return 0;
}
