/*
 * Measures text in terminal cells by running its bytes through the escape recogniser, whose state
 * decides whether a byte is printed, belongs to a sequence or begins a character beyond ASCII.
 * Such characters are handed to the grapheme code, which returns their width and where to go on.
 * BlockWidth applies this to each line, while BlockHeight only counts line feeds.
 */
#include "internal/width/text_width.h"

#include <algorithm>
#include <climits>
#include <cstring>

#include "internal/text/ascii.h"
#include "internal/text/escape_recogniser.h"
#include "internal/text/lines.h"
#include "internal/width/grapheme.h"

namespace orvo::width {

using text::ByteClass;
using text::EscState;
using text::EscStep;
using text::ForEachLine;
using text::StepEscape;

namespace {
// Widths are summed wider than int so that no text, however long, overflows.
int clampToInt(long long width) { return width > INT_MAX ? INT_MAX : static_cast<int>(width); }
}  // namespace

int TextWidth(std::string_view text) {
  const char* const begin = text.data();
  const std::size_t n = text.size();
  long long width = 0;
  EscState state = EscState::Ground;
  std::size_t i = 0;
  while (i < n) {
    if (state == EscState::Ground) {
      // Runs of printable ASCII are the common case: eight bytes a step.
      while (n - i >= 8) {
        unsigned long long word;
        std::memcpy(&word, begin + i, 8);
        if (!text::AllPrintable8(word)) break;
        width += 8;
        i += 8;
      }
      if (i == n) break;
    }
    auto b = static_cast<unsigned char>(begin[i]);
    EscStep step = StepEscape(state, b);
    if (step.next == EscState::Utf8) {
      ClusterRun run = MeasureClusters(text, i);
      width += run.width;
      i = run.end;
      // The whole run has been consumed, so the recogniser must not wait for continuation bytes.
      state = EscState::Ground;
      continue;
    }
    width += step.cls == ByteClass::Printed;
    state = step.next;
    ++i;
  }
  return clampToInt(width);
}

namespace detail {

int TextWidthGeneral(std::string_view text) {
  long long width = 0;
  EscState state = EscState::Ground;
  for (std::size_t i = 0; i < text.size();) {
    EscStep step = StepEscape(state, static_cast<unsigned char>(text[i]));
    if (step.next == EscState::Utf8) {
      // One cluster a turn, where TextWidth takes a run; the sums must agree.
      Cluster c = NextCluster(text, i);
      width += c.width;
      i = c.end;
      state = EscState::Ground;
      continue;
    }
    width += step.cls == ByteClass::Printed;
    state = step.next;
    ++i;
  }
  return clampToInt(width);
}

}  // namespace detail

int BlockWidth(std::string_view text) {
  int widest = 0;
  ForEachLine(text, [&](std::string_view line) { widest = std::max(widest, TextWidth(line)); });
  return widest;
}

int BlockHeight(std::string_view text) {
  long long lines = 1;
  // A trailing LF counts: "a\n" is 2 high, and the empty text is 1.
  for (char ch : text) lines += ch == '\n';
  return clampToInt(lines);
}

}  // namespace orvo::width
