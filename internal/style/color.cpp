#include "internal/style/color.h"

#include "internal/style/hsluv.h"
#include "internal/text/decimal.h"

namespace orvo::style {
namespace {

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
      if (n > 255) tooBig = true;
    }
  }
  if (tooBig || (negative && n != 0)) return Parse::OutOfRange;
  value = n;
  return Parse::Ok;
}

}  // namespace

ResolvedColor ResolveColor(std::string_view text, ColorMode mode) {
  if (text.empty()) return {};
  int n = 0;
  // Numbers outside the palette (negative ones included) name no colour of
  // this program; they resolve to no colour instead of being wrapped around.
  if (parseIndex(text, n) != Parse::Ok) return {};
  if (mode == ColorMode::Plain) return {};
  if (n < 16) return {ColorKind::Basic, n};
  if (mode == ColorMode::Basic16) return {ColorKind::Basic, NearestBasic(static_cast<std::uint8_t>(n))};
  return {ColorKind::Indexed, n};
}

std::string ColorParameter(const ResolvedColor& color, bool background) {
  std::string out;
  switch (color.kind) {
    case ColorKind::None: break;
    case ColorKind::Basic:
      if (color.index >= 0 && color.index < 8) {
        text::AppendDecimal(out, (background ? 40 : 30) + color.index);
      } else if (color.index >= 8 && color.index < 16) {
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

}  // namespace orvo::style
