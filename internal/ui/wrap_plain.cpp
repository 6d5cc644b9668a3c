#include "internal/ui/escape_recogniser.h"
#include "internal/ui/grapheme.h"
#include "internal/ui/wrap.h"

namespace orvo::ui {

std::string WrapPlain(std::string_view text, int limit) {
  if (limit < 1) return std::string(text);
  std::string out, word, spaces;
  int wordWidth = 0, lineWidth = 0;
  auto flushSpaces = [&] {
    out += spaces;
    lineWidth += static_cast<int>(spaces.size());
    spaces.clear();
  };
  auto flushWord = [&] {
    if (word.empty()) return;
    flushSpaces();
    out += word;
    lineWidth += wordWidth;
    word.clear();
    wordWidth = 0;
  };
  auto lineBreak = [&] {
    out += '\n';
    lineWidth = 0;
    spaces.clear();
  };
  EscState state = EscState::kGround;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    EscStep step = StepEscape(state, b);
    if (step.next == EscState::kUtf8) {
      Cluster c = NextCluster(text, i);
      if (wordWidth + c.width > limit) flushWord();
      word.append(text.substr(i, c.end - i));
      wordWidth += c.width;
      if (lineWidth + wordWidth + static_cast<int>(spaces.size()) > limit) lineBreak();
      i = c.end;
      state = EscState::kGround;
      continue;
    }
    state = step.next;
    ++i;
    if (step.cls == ByteClass::kNeither) {
      word += static_cast<char>(b);
      continue;
    }
    if (b == '\n') {
      if (wordWidth == 0) {
        if (lineWidth + static_cast<int>(spaces.size()) > limit) lineWidth = 0; else out += spaces;
        spaces.clear();
      }
      flushWord();
      lineBreak();
    } else if (b == ' ' || (b >= 0x09 && b <= 0x0D)) {
      flushWord();
      spaces += static_cast<char>(b);
    } else if (b == '-') {
      flushSpaces();
      if (lineWidth + wordWidth >= limit) {
        word += '-';
        ++wordWidth;
      } else {
        flushWord();
        out += '-';
        ++lineWidth;
      }
    } else {
      if (lineWidth == limit) lineBreak();
      word += static_cast<char>(b);
      ++wordWidth;
      if (wordWidth == limit) flushWord();
      if (lineWidth + wordWidth + static_cast<int>(spaces.size()) > limit) lineBreak();
    }
  }
  if (wordWidth == 0) {
    if (lineWidth + static_cast<int>(spaces.size()) <= limit) out += spaces;
    spaces.clear();
  }
  flushWord();
  return out;
}

}  // namespace orvo::ui
