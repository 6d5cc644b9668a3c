#pragma once

#include <functional>

#include "internal/style/color_mode.h"

namespace orvo::style {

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

}  // namespace orvo::style
