#pragma once

#include <memory>
#include <optional>

#include "internal/style/color_mode.h"
#include "internal/style/style_renderer.h"

namespace orvo::style {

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
//
//   ColorModeOverride()
//       The override in force, if any; StyleRenderer::CurrentMode reads it.
std::shared_ptr<StyleRenderer> NewStyleRendererWithMode(ColorMode mode);
std::optional<ColorMode> SetColorModeOverride(std::optional<ColorMode> mode);
std::optional<ColorMode> ColorModeOverride();

class ScopedColorMode {
 public:
  explicit ScopedColorMode(ColorMode mode) : previous_(SetColorModeOverride(mode)) {}
  ~ScopedColorMode() { SetColorModeOverride(previous_); }
  ScopedColorMode(const ScopedColorMode&) = delete;
  ScopedColorMode& operator=(const ScopedColorMode&) = delete;

 private:
  std::optional<ColorMode> previous_;
};

}  // namespace orvo::style
