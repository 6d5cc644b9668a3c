/*
 * Holds one process-wide atomic integer, either a forced mode or a marker for none. Setting it
 * hands back the earlier state, which ScopedColorMode puts back when it ends.
 */
#include "internal/style/color_mode_override.h"

#include <atomic>

namespace orvo::style {
namespace {

// Below each ColorMode value, as those count up from 0.
constexpr int kNoOverride = -1;

std::atomic<int>& overrideSlot() {
  static std::atomic<int> slot{kNoOverride};
  return slot;
}

}  // namespace

std::shared_ptr<StyleRenderer> NewStyleRendererWithMode(ColorMode mode) {
  return std::make_shared<StyleRenderer>(TerminalOutput{1}, [mode](const TerminalOutput&) { return mode; });
}

std::optional<ColorMode> SetColorModeOverride(std::optional<ColorMode> mode) {
  const int next = mode ? static_cast<int>(*mode) : kNoOverride;
  // One exchange rather than a load and a store, so a change made in between is not lost.
  const int previous = overrideSlot().exchange(next, std::memory_order_acq_rel);
  if (previous == kNoOverride) return std::nullopt;
  return static_cast<ColorMode>(previous);
}

std::optional<ColorMode> ColorModeOverride() {
  const int forced = overrideSlot().load(std::memory_order_acquire);
  if (forced == kNoOverride) return std::nullopt;
  return static_cast<ColorMode>(forced);
}

}  // namespace orvo::style
