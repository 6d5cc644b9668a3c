/*
 * Turns colour texts into SGR parameters and wraps runs of text in them, under a colour mode each
 * renderer decides once. The mode from CurrentMode() goes into ResolveColor, ColorParameter turns
 * the result into text, and AppendRun or WrapRun puts the joined parameters around a run. A
 * process-wide atomic override, while set, outranks every renderer's own mode.
 */
#include "internal/ui/color.h"

#include <atomic>
#include <utility>

#include "internal/text/decimal.h"
#include "internal/ui/hsluv.h"

namespace orvo::ui {
namespace {

constexpr int kNoOverride = -1;

std::atomic<int>& overrideSlot() {
  static std::atomic<int> slot{kNoOverride};
  return slot;
}

// Reads "an optional sign and digits, nothing else". Values beyond the
// palette are reported as out of range rather than parsed in full, so that a
// text of any length cannot overflow.
enum class Parse { NotANumber, OutOfRange, Ok };

Parse parseIndex(std::string_view text, int& value) {
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  if (text.empty()) return Parse::NotANumber;
  int n = 0;
  bool tooBig = false;
  for (char c : text) {
    if (c < '0' || c > '9') return Parse::NotANumber;
    if (!tooBig) {
      n = n * 10 + (c - '0');
      // n peaks at 2559 (255, then a 9). The loop still runs on, so "999x" is NotANumber rather
      // than OutOfRange.
      if (n > 255) tooBig = true;
    }
  }
  // "-0" passes as 0, while "-5" is out of range.
  if (tooBig || (negative && n != 0)) return Parse::OutOfRange;
  value = n;
  return Parse::Ok;
}

}  // namespace

StyleRenderer::StyleRenderer(TerminalOutput out, Detector detector)
    : output(out), detect(std::move(detector)) {}

ColorMode StyleRenderer::CurrentMode() {
  // Read on every call and ahead of the once-flag: a forced mode leaves an undecided renderer
  // undecided, and detection waits for a call without an override.
  const int forced = overrideSlot().load(std::memory_order_acquire);
  if (forced != kNoOverride) return static_cast<ColorMode>(forced);

  std::call_once(modeDecided, [this] {
    // Runs before the lock is taken. If it throws, the flag stays unset and the next caller tries
    // again.
    const ColorMode decided = detect ? detect(output) : output.DetectColorMode();
    std::unique_lock guard(lock);
    mode = decided;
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

std::shared_ptr<StyleRenderer> NewStyleRendererWithMode(ColorMode mode) {
  return std::make_shared<StyleRenderer>(TerminalOutput{1},
                                         [mode](const TerminalOutput&) { return mode; });
}

std::optional<ColorMode> SetColorModeOverride(std::optional<ColorMode> mode) {
  const int next = mode ? static_cast<int>(*mode) : kNoOverride;
  // One atomic swap, so the value returned is exactly the one replaced, which ScopedColorMode
  // needs to restore it.
  const int previous = overrideSlot().exchange(next, std::memory_order_acq_rel);
  if (previous == kNoOverride) return std::nullopt;
  return static_cast<ColorMode>(previous);
}

ResolvedColor ResolveColor(std::string_view text, ColorMode mode) {
  if (text.empty()) return {};
  int n = 0;
  // Numbers outside the palette (negative ones included) name no colour of
  // this program; they resolve to no colour instead of being wrapped around.
  if (parseIndex(text, n) != Parse::Ok) return {};
  if (mode == ColorMode::Plain) return {};
  // Tested before Basic16, so "9" stays 9 in every mode but Plain; "21" is reduced under Basic16
  // and stays Indexed 21 otherwise.
  if (n < 16) return {ColorKind::Basic, n};
  if (mode == ColorMode::Basic16) return {ColorKind::Basic, NearestBasic(static_cast<std::uint8_t>(n))};
  return {ColorKind::Indexed, n};
}

std::string ColorParameter(const ResolvedColor& color, bool background) {
  std::string out;
  switch (color.kind) {
    case ColorKind::None:
      break;
    case ColorKind::Basic:
      if (color.index >= 0 && color.index < 8) {
        text::AppendDecimal(out, (background ? 40 : 30) + color.index);
      } else if (color.index >= 8 && color.index < 16) {
        // The bright half starts again at 90 or 100: index 12 gives 94 or 104.
        text::AppendDecimal(out, (background ? 100 : 90) + color.index - 8);
      }
      break;
    case ColorKind::Indexed:
      if (color.index >= 0 && color.index < 256) {
        out = background ? "48;5;" : "38;5;";
        text::AppendDecimal(out, color.index);
      }
      break;
  }
  return out;
}

void AppendRun(std::string& out, ColorMode mode, std::span<const std::string> parameters,
               std::string_view text) {
  if (mode == ColorMode::Plain || parameters.empty()) {
    out.append(text);
    return;
  }
  out.append("\x1b[");
  for (size_t i = 0; i < parameters.size(); ++i) {
    // An empty entry still gets its semicolon, and terminals read an empty parameter as 0, a
    // reset, so ColorParameter's empty result must be left out of the list.
    if (i > 0) out.push_back(';');
    out.append(parameters[i]);
  }
  out.push_back('m');
  out.append(text);
  out.append("\x1b[0m");
}

std::string WrapRun(ColorMode mode, std::span<const std::string> parameters, std::string_view text) {
  std::string out;
  AppendRun(out, mode, parameters, text);
  return out;
}

}  // namespace orvo::ui
