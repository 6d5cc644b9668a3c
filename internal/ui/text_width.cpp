/*
 * Counts terminal cells by following the bytes through the escape recogniser, with UTF-8 text
 * measured one cluster at a time. The block functions build on lines split at LF.
 */
#include "internal/ui/text_width.h"

#include "internal/ui/escape_recogniser.h"
#include "internal/ui/grapheme.h"

namespace orvo::ui {

int TextWidth(std::string_view text) {
  int width = 0;
  EscState state = EscState::kGround;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    // Only valid in the ground state: inside a sequence the same bytes are its parameters and take
    // no cells.
    if (state == EscState::kGround && b >= 0x20 && b <= 0x7E) {
      ++width;
      ++i;
      continue;
    }
    EscStep step = StepEscape(state, b);
    if (step.next == EscState::kUtf8) {
      Cluster c = NextCluster(text, i);
      width += c.width;
      // Resumes past the whole cluster, so its later code points are not counted again.
      i = c.end;
      state = EscState::kGround;
      continue;
    }
    state = step.next;
    ++i;
  }
  return width;
}

int BlockWidth(std::string_view text) {
  int widest = 0;
  std::size_t start = 0;
  while (true) {
    std::size_t lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    int w = TextWidth(line);
    if (w > widest) widest = w;
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return widest;
}

// The empty text has height 1, and "a\n" has height 2.
int BlockHeight(std::string_view text) {
  int lines = 1;
  for (char ch : text) lines += ch == '\n';
  return lines;
}

}  // namespace orvo::ui
