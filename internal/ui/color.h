#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>

namespace orvo::ui {

// What standard output is given. The order matters to nobody but is fixed:
// richest first.
enum class ColorMode {
  TrueColor,   // 24-bit colour; this program writes palette indices only
  Palette256,  // the 256-colour palette
  Basic16,     // the 16 basic colours; palette colours 16-255 are reduced
  Plain,       // no escape sequences at all, not even bold or italic
};

// Reads one environment variable: nullptr when it is unset. The product reads
// the process environment; tests hand in a table of their own so that no test
// touches the real environment.
using EnvironmentReader = std::function<const char*(const char* name)>;

// The process environment (getenv).
const EnvironmentReader& ProcessEnvironment();

// An output stream seen together with the environment. It keeps nothing but
// the descriptor: every question reads the environment and tests the stream
// again.
struct TerminalOutput {
  int stream = 1;  // file descriptor; always standard output in this program

  // Whether the stream counts as a terminal: never when CI is set to a
  // non-empty value, otherwise exactly when its terminal attributes can be
  // read.
  bool IsTerminalOutput() const;
  bool IsTerminalOutput(const EnvironmentReader& env) const;

  // The colour mode the stream is given, from NO_COLOR, CLICOLOR,
  // CLICOLOR_FORCE, CI, TERM, COLORTERM, TERM_PROGRAM and GOOGLE_CLOUD_SHELL.
  ColorMode DetectColorMode() const;
  ColorMode DetectColorMode(const EnvironmentReader& env) const;
};

// What a style is bound to. It decides the colour mode of its output once, at
// the first CurrentMode() call, and keeps that mode for its whole life. Safe to
// share between threads: the first caller decides and the others wait.
// Shared by every style bound to it (std::shared_ptr).
struct StyleRenderer {
  // How a renderer decides its mode; the product always uses
  // TerminalOutput::DetectColorMode. Tests substitute one that counts calls.
  using Detector = std::function<ColorMode(const TerminalOutput&)>;

  explicit StyleRenderer(TerminalOutput output, Detector detect = {});
  StyleRenderer(const StyleRenderer&) = delete;
  StyleRenderer& operator=(const StyleRenderer&) = delete;

  ColorMode CurrentMode();

  TerminalOutput output;
  ColorMode mode = ColorMode::Plain;  // valid once modeDecided has run
  std::once_flag modeDecided;
  std::shared_mutex lock;  // held shared while mode is read
  Detector detect;
};

// A new renderer for `stream`, its mode not yet decided.
std::shared_ptr<StyleRenderer> NewStyleRenderer(int stream);

// The process-wide renderer for standard output, made on first use. Styles are
// bound to it unless another renderer is named.
const std::shared_ptr<StyleRenderer>& DefaultStyleRenderer();

// ---------------------------------------------------------------------------
// Colour-mode seams for tests and for callers that already know the mode.
//
//   NewStyleRendererWithMode(mode)
//       A renderer whose mode is decided already: it never looks at the
//       environment or the stream. Bind a style to it with NewTextStyle(r).
//
//   ScopedColorMode guard(ColorMode::Basic16);
//       While the guard lives, every renderer — the default one, those from
//       NewStyleRenderer (the table's cell styles make one per cell) and those
//       made before the guard — reports this mode from CurrentMode() instead
//       of its own decision, and no detection runs. The previous override
//       comes back when the guard ends, so guards nest. Meant for tests that
//       render under TrueColor, Palette256, Basic16 and Plain in one process;
//       not for use from several threads that want different modes.
//
//   SetColorModeOverride(mode) / SetColorModeOverride(std::nullopt)
//       The same without the guard; returns the previous override.
// ---------------------------------------------------------------------------
std::shared_ptr<StyleRenderer> NewStyleRendererWithMode(ColorMode mode);
std::optional<ColorMode> SetColorModeOverride(std::optional<ColorMode> mode);

class ScopedColorMode {
 public:
  explicit ScopedColorMode(ColorMode mode) : previous_(SetColorModeOverride(mode)) {}
  ~ScopedColorMode() { SetColorModeOverride(previous_); }
  ScopedColorMode(const ScopedColorMode&) = delete;
  ScopedColorMode& operator=(const ScopedColorMode&) = delete;

 private:
  std::optional<ColorMode> previous_;
};

// A colour text interpreted for one colour mode.
enum class ColorKind {
  None,     // no colour: adds no parameter
  Basic,    // index 0-15
  Indexed,  // index 16-255
};

struct ResolvedColor {
  ColorKind kind = ColorKind::None;
  int index = 0;  // palette index, 0-255; 0 for None

  friend bool operator==(const ResolvedColor&, const ResolvedColor&) = default;
};

// Interprets a colour text (a decimal palette index such as "21", with an
// optional sign) for `mode`. Empty text, anything that is not a decimal
// integer, and numbers outside 0-255 give None; so does mode Plain. Basic
// colours are never converted; under Basic16 palette colours become the
// nearest basic colour.
ResolvedColor ResolveColor(std::string_view text, ColorMode mode);

// The SGR parameter of a resolved colour as foreground or background: "94",
// "104", "38;5;21", "48;5;21"; the empty text for None.
std::string ColorParameter(const ResolvedColor& color, bool background);

// One run of text with its attributes: ESC "[" parameters joined by ";" "m",
// the text, and the full reset ESC "[0m". Under Plain, or with no parameters,
// the text comes back unchanged. The text itself is not examined.
std::string WrapRun(ColorMode mode, std::span<const std::string> parameters, std::string_view text);

// WrapRun appended to `out`, for callers that build a block run by run.
void AppendRun(std::string& out, ColorMode mode, std::span<const std::string> parameters,
               std::string_view text);

}  // namespace orvo::ui
