/*
 * Settles a renderer's colour mode on first demand and provides the shared default renderer.
 */
#include "internal/style/style_renderer.h"

#include <utility>

#include "internal/style/color_mode_override.h"

namespace orvo::style {

StyleRenderer::StyleRenderer(TerminalOutput out, Detector detector) : output(out), detect(std::move(detector)) {}

ColorMode StyleRenderer::CurrentMode() {
  // Asked on each call and answered before detection, so an override leaves the stored mode
  // untouched.
  if (const std::optional<ColorMode> forced = ColorModeOverride()) return *forced;
  if (decided.load(std::memory_order_acquire)) return mode;

  std::call_once(modeDecided, [this] {
    const ColorMode chosen = detect ? detect(output) : output.DetectColorMode();
    std::unique_lock guard(lock);
    mode = chosen;
    // Pairs with the acquire load above: a caller that sees true also sees the mode written before
    // it.
    decided.store(true, std::memory_order_release);
  });
  std::shared_lock guard(lock);
  return mode;
}

std::shared_ptr<StyleRenderer> NewStyleRenderer(int stream) {
  return std::make_shared<StyleRenderer>(TerminalOutput{stream});
}

const std::shared_ptr<StyleRenderer>& DefaultStyleRenderer() {
  static const std::shared_ptr<StyleRenderer> renderer = NewStyleRenderer(1);
  return renderer;
}

}  // namespace orvo::style
