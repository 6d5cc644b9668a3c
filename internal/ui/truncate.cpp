/*
 * Cuts text by copying it until the next visible piece no longer fits, writing the tail once at
 * that point and skipping the visible text that follows.
 */
#include "internal/ui/escape_recogniser.h"
#include "internal/ui/grapheme.h"
#include "internal/ui/text_width.h"

namespace orvo::ui {

std::string TruncateToWidth(std::string_view text, int width, std::string_view tail) {
  if (TextWidth(text) <= width) return std::string(text);
  // The tail's cells come out of the width: width 5 with tail ".." leaves 3, so "abcdef" becomes
  // "abc..".
  int room = width - TextWidth(tail);
  if (room < 0) return {};
  std::string out;
  out.reserve(text.size() + tail.size());
  int cells = 0;
  bool cut = false;
  EscState state = EscState::kGround;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    if (state == EscState::kGround && b >= 0x20 && b <= 0x7E) {
      if (!cut && cells >= room) {
        out += tail;
        cut = true;
      }
      if (!cut) {
        out += static_cast<char>(b);
        ++cells;
      }
      ++i;
      continue;
    }
    EscStep step = StepEscape(state, b);
    if (step.next == EscState::kUtf8) {
      Cluster c = NextCluster(text, i);
      if (!cut) {
        // A wide cluster is never split, so the result can end one cell short. One of no width
        // still fits when the room is full.
        if (cells + c.width > room) {
          out += tail;
          cut = true;
        } else {
          out.append(text.substr(i, c.end - i));
          cells += c.width;
        }
      }
      i = c.end;
      state = EscState::kGround;
      continue;
    }
    // Reached by escape and control bytes, which are copied even after the cut.
    out += static_cast<char>(b);
    state = step.next;
    ++i;
  }
  return out;
}

}  // namespace orvo::ui
