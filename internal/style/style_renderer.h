#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>

#include "internal/style/color_mode.h"
#include "internal/style/terminal_output.h"

namespace orvo::style {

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
  // Set, after `mode`, once the mode is decided: every later call reads the
  // mode without the once flag or the lock, which in a static program cost
  // a system call each and are met once per rendered cell.
  std::atomic<bool> decided{false};
  Detector detect;
};

// A new renderer for `stream`, its mode not yet decided.
std::shared_ptr<StyleRenderer> NewStyleRenderer(int stream);

// The process-wide renderer for standard output, made on first use. Styles are
// bound to it unless another renderer is named.
const std::shared_ptr<StyleRenderer>& DefaultStyleRenderer();

}  // namespace orvo::style
