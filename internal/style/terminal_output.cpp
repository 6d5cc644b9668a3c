/*
 * Works out a stream's colour mode from environment variables and a terminal check.
 * DetectColorMode applies the NO_COLOR and CLICOLOR switches first, then asks terminalMode, which
 * looks at terminal names only once IsTerminalOutput has held.
 */
#include <termios.h>

#include <cctype>
#include <cstdlib>
#include <string>
#include <string_view>

#include "internal/style/terminal_output.h"

namespace orvo::style {
namespace {

// An unset variable, an empty one and an empty reader all give an empty view, so callers cannot
// tell them apart.
std::string_view read(const EnvironmentReader& env, const char* name) {
  const char* value = env ? env(name) : nullptr;
  return value != nullptr ? std::string_view(value) : std::string_view();
}

std::string lowerAscii(std::string_view text) {
  std::string out(text);
  // The cast to unsigned char is needed because tolower is undefined for negative values other
  // than EOF.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// The mode the terminal itself supports, before NO_COLOR and the CLICOLOR
// variables have their say.
ColorMode terminalMode(const TerminalOutput& output, const EnvironmentReader& env) {
  if (!output.IsTerminalOutput(env)) return ColorMode::Plain;
  if (read(env, "GOOGLE_CLOUD_SHELL") == "true") return ColorMode::TrueColor;

  const std::string_view term = read(env, "TERM");
  const std::string colorTerm = lowerAscii(read(env, "COLORTERM"));
  if (colorTerm == "24bit" || colorTerm == "truecolor") {
    // A screen multiplexer passes palette colours only, unless it is tmux,
    // which forwards 24-bit colour.
    if (term.starts_with("screen") && read(env, "TERM_PROGRAM") != "tmux") return ColorMode::Palette256;
    return ColorMode::TrueColor;
  }
  if (colorTerm == "yes" || colorTerm == "true") return ColorMode::Palette256;

  if (term == "alacritty" || term == "contour" || term == "rio" || term == "wezterm" || term == "xterm-ghostty" ||
      term == "xterm-kitty")
    return ColorMode::TrueColor;
  // Whole names are compared before substrings: "xterm-256color" passes this line and matches
  // "256color" below, which must itself come before "color", a part of it.
  if (term == "linux" || term == "xterm") return ColorMode::Basic16;
  if (term.find("256color") != std::string_view::npos) return ColorMode::Palette256;
  if (term.find("color") != std::string_view::npos || term.find("ansi") != std::string_view::npos)
    return ColorMode::Basic16;
  return ColorMode::Plain;
}

}  // namespace

const EnvironmentReader& ProcessEnvironment() {
  static const EnvironmentReader reader = [](const char* name) -> const char* { return std::getenv(name); };
  return reader;
}

bool TerminalOutput::IsTerminalOutput() const { return IsTerminalOutput(ProcessEnvironment()); }

bool TerminalOutput::IsTerminalOutput(const EnvironmentReader& env) const {
  if (!read(env, "CI").empty()) return false;
  if (stream < 0) return false;
  termios attributes;
  return ::tcgetattr(stream, &attributes) == 0;
}

ColorMode TerminalOutput::DetectColorMode() const { return DetectColorMode(ProcessEnvironment()); }

ColorMode TerminalOutput::DetectColorMode(const EnvironmentReader& env) const {
  const std::string_view force = read(env, "CLICOLOR_FORCE");
  const bool forced = !force.empty() && force != "0";

  // Wins even over CLICOLOR_FORCE, and any non-empty value counts, "0" included.
  if (!read(env, "NO_COLOR").empty()) return ColorMode::Plain;
  if (read(env, "CLICOLOR") == "0" && !forced) return ColorMode::Plain;

  // Plain may also mean a pipe or a run with CI set, so forcing gives those Basic16 too.
  const ColorMode mode = terminalMode(*this, env);
  // Forcing only lifts Plain; a terminal that knows more keeps its mode.
  if (mode == ColorMode::Plain && forced) return ColorMode::Basic16;
  return mode;
}

}  // namespace orvo::style
