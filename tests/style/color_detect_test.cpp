/*
 * Checks how an output's colour mode is worked out from its descriptor and the environment, and
 * how a renderer keeps or overrides that answer. The detection tests use a real pseudo-terminal
 * and a pipe, opened once for the suite, and mostly read a made-up environment; one test changes
 * the process's own. The renderer tests inject a detector that counts its calls or returns a
 * chosen mode, which shows that detection waits for the first use and is not repeated. A scoped
 * override reaches every renderer while it lives, so it has to end before ordinary results are
 * checked again.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <map>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "internal/style/color_mode_override.h"
#include "internal/style/style_renderer.h"
#include "internal/style/terminal_output.h"

namespace orvo::style {
namespace {

using Vars = std::vector<std::pair<std::string, std::string>>;

// A made-up environment, read the way getenv would be.
struct FakeEnvironment {
  std::map<std::string, std::string> vars;

  // If a name is listed twice, the map keeps its first value.
  explicit FakeEnvironment(const Vars& list) : vars(list.begin(), list.end()) {}

  // The reader holds a pointer to this object and returns pointers into its map, so the
  // environment must outlive the reader and stay unchanged while it is in use. A missing name
  // gives null and an empty value gives "", a difference that getenv makes too.
  EnvironmentReader Reader() const {
    return [this](const char* n) -> const char* {
      auto it = vars.find(n);
      return it == vars.end() ? nullptr : it->second.c_str();
    };
  }
};

// The slave side of a real pseudo-terminal, and the write end of a pipe as an
// output that is no terminal.
class Streams : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // O_NOCTTY keeps the pseudo-terminal from becoming the controlling terminal of the test
    // process.
    master_ = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master_, 0);
    // The slave side can be opened only after the master has been granted and unlocked, so these
    // steps keep this order.
    ASSERT_EQ(grantpt(master_), 0);
    ASSERT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY);
    ASSERT_GE(slave_, 0);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pipeRead_ = fds[0];
    pipeWrite_ = fds[1];
  }
  static void TearDownTestSuite() {
    // If the setup stopped early, some descriptors are still -1, and closing those merely fails.
    for (int fd : {slave_, master_, pipeRead_, pipeWrite_}) close(fd);
  }

  // These are static because the suite's setup is static and all tests of the fixture share the
  // descriptors.
  static int master_, slave_, pipeRead_, pipeWrite_;
};
int Streams::master_ = -1;
int Streams::slave_ = -1;
int Streams::pipeRead_ = -1;
int Streams::pipeWrite_ = -1;

constexpr bool kTty = true;
constexpr bool kPipe = false;

// Modes are compared by name so that a failure prints words instead of numbers. The return after
// the switch covers a value outside the enumeration.
const char* modeName(ColorMode m) {
  switch (m) {
    case ColorMode::TrueColor: return "TrueColor";
    case ColorMode::Palette256: return "Palette256";
    case ColorMode::Basic16: return "Basic16";
    case ColorMode::Plain: return "Plain";
  }
  return "?";
}

// Each row is one environment on one kind of output. Forcing raises a Plain result to Basic16 and
// leaves a richer one alone: with CLICOLOR=0 and CLICOLOR_FORCE=1, a terminal with
// TERM=xterm-256color still gets Palette256, while a pipe with the same TERM and forcing gets
// Basic16. CI=1 with forcing also gives Basic16, because the terminal is then treated as a pipe
// would be.
TEST_F(Streams, DetectColorModeRules) {
  using M = ColorMode;
  struct Case {
    bool terminal;
    Vars env;
    M want;
  };
  // Order matters where rows set several variables. COLORTERM=truecolor gives TrueColor under
  // xterm, but a TERM beginning with "screen" holds it to Palette256 unless TERM_PROGRAM is
  // exactly "tmux". An empty value behaves like an unset one in these rows.
  const Case cases[] = {
      // Redirected output, forcing or not.
      {kPipe, {}, M::Plain},
      {kPipe, {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, M::Plain},
      {kPipe, {{"CLICOLOR_FORCE", "1"}}, M::Basic16},
      {kPipe, {{"CLICOLOR_FORCE", "yes"}}, M::Basic16},
      {kPipe, {{"CLICOLOR_FORCE", "0"}}, M::Plain},
      {kPipe, {{"CLICOLOR_FORCE", ""}}, M::Plain},
      {kPipe, {{"CLICOLOR_FORCE", "1"}, {"TERM", "xterm-256color"}}, M::Basic16},
      {kPipe, {{"CLICOLOR", "0"}, {"CLICOLOR_FORCE", "1"}}, M::Basic16},
      {kPipe, {{"GOOGLE_CLOUD_SHELL", "true"}}, M::Plain},
      // NO_COLOR: any non-empty value wins over everything.
      {kTty, {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}}, M::Plain},
      {kTty, {{"TERM", "xterm-256color"}, {"NO_COLOR", "0"}}, M::Plain},
      {kTty, {{"TERM", "xterm-256color"}, {"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}}, M::Plain},
      {kPipe, {{"NO_COLOR", "1"}, {"CLICOLOR_FORCE", "1"}}, M::Plain},
      {kTty, {{"TERM", "xterm-256color"}, {"NO_COLOR", ""}}, M::Palette256},
      // CLICOLOR=0 switches off unless forced; forcing lifts only Plain.
      {kTty, {{"TERM", "xterm-256color"}, {"CLICOLOR", "0"}}, M::Plain},
      {kTty, {{"TERM", "xterm-256color"}, {"CLICOLOR", "0"}, {"CLICOLOR_FORCE", "1"}}, M::Palette256},
      {kTty, {{"TERM", "xterm-256color"}, {"CLICOLOR", "0"}, {"CLICOLOR_FORCE", "0"}}, M::Plain},
      {kTty, {{"TERM", "xterm-256color"}, {"CLICOLOR", "false"}}, M::Palette256},
      {kTty, {{"TERM", "xterm-256color"}, {"CLICOLOR", "00"}}, M::Palette256},
      {kTty, {{"TERM", "xterm-256color"}, {"CLICOLOR", ""}}, M::Palette256},
      {kTty, {{"TERM", "dumb"}, {"CLICOLOR_FORCE", "1"}}, M::Basic16},
      // CI hides the terminal.
      {kTty, {{"TERM", "xterm-256color"}, {"CI", "true"}}, M::Plain},
      {kTty, {{"TERM", "xterm-256color"}, {"CI", "0"}}, M::Plain},
      {kTty, {{"TERM", "xterm-256color"}, {"CI", ""}}, M::Palette256},
      {kTty, {{"TERM", "xterm-256color"}, {"CI", "1"}, {"CLICOLOR_FORCE", "1"}}, M::Basic16},
      // The cloud shell, before TERM and COLORTERM.
      {kTty, {{"GOOGLE_CLOUD_SHELL", "true"}, {"TERM", "dumb"}}, M::TrueColor},
      {kTty, {{"GOOGLE_CLOUD_SHELL", "TRUE"}, {"TERM", "dumb"}}, M::Plain},
      {kTty, {{"GOOGLE_CLOUD_SHELL", "1"}, {"TERM", "xterm"}}, M::Basic16},
      // COLORTERM, compared without case.
      {kTty, {{"TERM", "xterm"}, {"COLORTERM", "truecolor"}}, M::TrueColor},
      {kTty, {{"TERM", "xterm"}, {"COLORTERM", "24bit"}}, M::TrueColor},
      {kTty, {{"TERM", "xterm"}, {"COLORTERM", "TRUECOLOR"}}, M::TrueColor},
      {kTty, {{"COLORTERM", "TrueColor"}}, M::TrueColor},
      {kTty, {{"TERM", "screen-256color"}, {"COLORTERM", "truecolor"}}, M::Palette256},
      {kTty, {{"TERM", "screen"}, {"COLORTERM", "24bit"}}, M::Palette256},
      {kTty, {{"TERM", "screen-256color"}, {"COLORTERM", "truecolor"}, {"TERM_PROGRAM", "tmux"}}, M::TrueColor},
      {kTty, {{"TERM", "screen-256color"}, {"COLORTERM", "truecolor"}, {"TERM_PROGRAM", "TMUX"}}, M::Palette256},
      {kTty, {{"TERM", "tmux-256color"}, {"COLORTERM", "truecolor"}}, M::TrueColor},
      {kTty, {{"TERM", "dumb"}, {"COLORTERM", "yes"}}, M::Palette256},
      {kTty, {{"TERM", "dumb"}, {"COLORTERM", "true"}}, M::Palette256},
      {kTty, {{"TERM", "dumb"}, {"COLORTERM", "YES"}}, M::Palette256},
      {kTty, {{"TERM", "xterm"}, {"COLORTERM", "1"}}, M::Basic16},
      {kTty, {{"TERM", "xterm-256color"}, {"COLORTERM", ""}}, M::Palette256},
      // TERM, compared exactly and with case.
      {kTty, {{"TERM", "alacritty"}}, M::TrueColor},
      {kTty, {{"TERM", "contour"}}, M::TrueColor},
      {kTty, {{"TERM", "rio"}}, M::TrueColor},
      {kTty, {{"TERM", "wezterm"}}, M::TrueColor},
      {kTty, {{"TERM", "xterm-ghostty"}}, M::TrueColor},
      {kTty, {{"TERM", "xterm-kitty"}}, M::TrueColor},
      {kTty, {{"TERM", "Alacritty"}}, M::Plain},
      {kTty, {{"TERM", "linux"}}, M::Basic16},
      {kTty, {{"TERM", "xterm"}}, M::Basic16},
      {kTty, {{"TERM", "xterm-256color"}}, M::Palette256},
      {kTty, {{"TERM", "rxvt-unicode-256color"}}, M::Palette256},
      {kTty, {{"TERM", "xterm-color"}}, M::Basic16},
      {kTty, {{"TERM", "ansi"}}, M::Basic16},
      {kTty, {{"TERM", "XTERM-256COLOR"}}, M::Plain},
      {kTty, {{"TERM", "vt100"}}, M::Plain},
      {kTty, {{"TERM", "screen"}}, M::Plain},
      {kTty, {{"TERM", "dumb"}}, M::Plain},
      {kTty, {{"TERM", ""}}, M::Plain},
      {kTty, {}, M::Plain},
  };
  for (const Case& c : cases) {
    // The trace spells out the output and its variables, since the rows have no names of their
    // own.
    std::string trace = c.terminal ? "tty" : "pipe";
    for (const auto& [k, v] : c.env) trace += " " + k + "=\"" + v + "\"";
    SCOPED_TRACE(trace);
    // The environment is a named local because the reader points into it during detection.
    const FakeEnvironment env(c.env);
    const TerminalOutput out{c.terminal ? slave_ : pipeWrite_};
    EXPECT_STREQ(modeName(out.DetectColorMode(env.Reader())), modeName(c.want));
  }
}

TEST_F(Streams, IsTerminalOutput) {
  const FakeEnvironment none(Vars{});
  const FakeEnvironment ci(Vars{{"CI", "true"}});
  const FakeEnvironment emptyCi(Vars{{"CI", ""}});
  // The null device is a character device but no terminal, so it catches a check that looks only
  // at the kind of file.
  const int devNull = open("/dev/null", O_WRONLY);
  ASSERT_GE(devNull, 0);
  // Duplicating and then closing yields a number that was valid a moment ago. Nothing may open a
  // file between here and its check, or the number could be in use again.
  int closed = dup(devNull);
  close(closed);

  EXPECT_TRUE(TerminalOutput{slave_}.IsTerminalOutput(none.Reader()));
  EXPECT_TRUE(TerminalOutput{slave_}.IsTerminalOutput(emptyCi.Reader()));
  EXPECT_FALSE(TerminalOutput{slave_}.IsTerminalOutput(ci.Reader()));
  EXPECT_FALSE(TerminalOutput{pipeWrite_}.IsTerminalOutput(none.Reader()));
  EXPECT_FALSE(TerminalOutput{devNull}.IsTerminalOutput(none.Reader()));
  EXPECT_FALSE(TerminalOutput{closed}.IsTerminalOutput(none.Reader()));
  EXPECT_FALSE(TerminalOutput{-1}.IsTerminalOutput(none.Reader()));
  close(devNull);
}

// Without a reader of its own the output consults the process environment.
TEST_F(Streams, ProductReadsTheProcessEnvironment) {
  const char* names[] = {"NO_COLOR", "CLICOLOR", "CI", "COLORTERM", "GOOGLE_CLOUD_SHELL"};
  // Settings inherited from the shell would sway the results, so these are cleared before the two
  // wanted ones are set.
  for (const char* n : names) unsetenv(n);
  setenv("TERM", "xterm-256color", 1);
  setenv("CLICOLOR_FORCE", "1", 1);
  // The pipe would be Plain and forcing raises it to Basic16; the terminal already has Palette256
  // from TERM and keeps it.
  EXPECT_EQ(TerminalOutput{pipeWrite_}.DetectColorMode(), ColorMode::Basic16);
  EXPECT_EQ(TerminalOutput{slave_}.DetectColorMode(), ColorMode::Palette256);
  EXPECT_EQ(NewStyleRenderer(slave_)->CurrentMode(), ColorMode::Palette256);
  EXPECT_EQ(NewStyleRenderer(pipeWrite_)->CurrentMode(), ColorMode::Basic16);
  // The same descriptor gives a new answer after each change, so the output itself must not
  // remember an earlier reading.
  setenv("CI", "1", 1);
  EXPECT_FALSE(TerminalOutput{slave_}.IsTerminalOutput());
  unsetenv("CI");
  EXPECT_TRUE(TerminalOutput{slave_}.IsTerminalOutput());
  // Later tests run in the same process and should not inherit the forced colours or this TERM.
  unsetenv("CLICOLOR_FORCE");
  unsetenv("TERM");
}

TEST(StyleRenderer, DecidesOnceAcrossThreads) {
  // The counter is atomic because the detector runs on whichever thread gets there first.
  std::atomic<int> detections{0};
  // Stream 7 is never opened. It is a marker by which the detector can tell that it was handed the
  // renderer's own output.
  auto renderer = std::make_shared<StyleRenderer>(TerminalOutput{7}, [&](const TerminalOutput& out) {
    ++detections;
    // Slow enough that the other threads arrive while the first decides.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return out.stream == 7 ? ColorMode::Basic16 : ColorMode::Plain;
  });
  EXPECT_EQ(detections.load(), 0);  // nothing is decided before first use

  constexpr int kThreads = 32;
  // The latch holds every thread until all 32 have arrived, so that their first calls collide.
  std::latch start(kThreads);
  // The detector never returns TrueColor, so an element that no thread wrote would stand out. Each
  // thread writes only its own element, which needs no lock.
  std::vector<ColorMode> seen(kThreads, ColorMode::TrueColor);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    // The index is captured by value because the loop goes on changing it; the other locals are
    // shared by reference and live until the joins.
    threads.emplace_back([&, i] {
      start.arrive_and_wait();
      for (int k = 0; k < 100; ++k) seen[i] = renderer->CurrentMode();
    });
  }
  // Joining comes before the checks, so that the results are complete and no thread still uses
  // these locals.
  for (auto& t : threads) t.join();
  EXPECT_EQ(detections.load(), 1);
  for (ColorMode m : seen) EXPECT_EQ(m, ColorMode::Basic16);
}

TEST(StyleRenderer, KeepsItsFirstDecision) {
  ColorMode next = ColorMode::Palette256;
  // The detector reads next by reference, so a second detection would return Plain and give itself
  // away.
  StyleRenderer renderer(TerminalOutput{1}, [&](const TerminalOutput&) { return next; });
  EXPECT_EQ(renderer.CurrentMode(), ColorMode::Palette256);
  next = ColorMode::Plain;
  EXPECT_EQ(renderer.CurrentMode(), ColorMode::Palette256);
}

TEST(StyleRenderer, NewAndDefaultRenderers) {
  // Shared pointers compare by address, so this asks for one and the same default renderer. A new
  // renderer for stream 1 is still a different object.
  EXPECT_EQ(DefaultStyleRenderer(), DefaultStyleRenderer());
  EXPECT_EQ(DefaultStyleRenderer()->output.stream, 1);
  auto a = NewStyleRenderer(1);
  auto b = NewStyleRenderer(2);
  EXPECT_NE(a, b);
  EXPECT_NE(a, DefaultStyleRenderer());
  EXPECT_EQ(b->output.stream, 2);
  // A mode given outright must come back unchanged, whatever the environment says.
  for (ColorMode m : {ColorMode::TrueColor, ColorMode::Palette256, ColorMode::Basic16, ColorMode::Plain})
    EXPECT_EQ(NewStyleRendererWithMode(m)->CurrentMode(), m);
}

// One renderer has a fixed mode and the other would detect TrueColor, so the override is seen to
// outrank both kinds.
TEST(StyleRenderer, ScopedModeOverridesEveryRendererAndNests) {
  auto fixed = NewStyleRendererWithMode(ColorMode::Plain);
  std::atomic<int> detections{0};
  auto counted = std::make_shared<StyleRenderer>(TerminalOutput{1}, [&](const TerminalOutput&) {
    ++detections;
    return ColorMode::TrueColor;
  });
  {
    ScopedColorMode outer(ColorMode::Basic16);
    EXPECT_EQ(fixed->CurrentMode(), ColorMode::Basic16);
    EXPECT_EQ(counted->CurrentMode(), ColorMode::Basic16);
    EXPECT_EQ(DefaultStyleRenderer()->CurrentMode(), ColorMode::Basic16);
    {
      ScopedColorMode inner(ColorMode::Palette256);
      EXPECT_EQ(fixed->CurrentMode(), ColorMode::Palette256);
    }
    // Ending the inner scope brings back the outer mode and does not clear the override
    // altogether.
    EXPECT_EQ(fixed->CurrentMode(), ColorMode::Basic16);
  }
  EXPECT_EQ(detections.load(), 0);  // the override stood in for detection
  EXPECT_EQ(fixed->CurrentMode(), ColorMode::Plain);
  // Modes seen under the override were not kept as this renderer's own decision, so its detector
  // still decides here.
  EXPECT_EQ(counted->CurrentMode(), ColorMode::TrueColor);
  // With both scopes ended no override should remain, and an empty result here confirms it.
  EXPECT_EQ(SetColorModeOverride(std::nullopt), std::nullopt);
}

}  // namespace
}  // namespace orvo::style
