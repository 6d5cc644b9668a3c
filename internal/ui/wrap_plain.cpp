#include "internal/ui/escape_recogniser.h"
#include "internal/ui/grapheme.h"
#include "internal/ui/wrap.h"

namespace orvo::ui {
namespace {

// A C1 control byte stands for the code point of the same value; it is kept
// as that code point's UTF-8 form so the result stays valid UTF-8.
void AppendControl(std::string& to, unsigned char b) {
  if (b < 0x80) {
    to += static_cast<char>(b);
  } else {
    to += static_cast<char>(0xC0 | (b >> 6));
    to += static_cast<char>(0x80 | (b & 0x3F));
  }
}

}  // namespace

std::string WrapPlain(std::string_view text, int limit) {
  if (limit < 1) return std::string(text);

  std::string out, word, spaces;
  out.reserve(text.size() + text.size() / 8);
  long long wordWidth = 0, lineWidth = 0;  // wide enough that no text can overflow them
  auto pendingSpaces = [&] { return static_cast<long long>(spaces.size()); };
  auto flushSpaces = [&] {
    out += spaces;
    lineWidth += pendingSpaces();
    spaces.clear();
  };
  auto flushWord = [&] {
    if (word.empty()) return;
    // Spaces that no longer fit can only end this line: anything visible
    // after them breaks it. Dropped here, they do not overhang the line
    // when the word is only a sequence of no width.
    if (lineWidth + pendingSpaces() > limit) spaces.clear();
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
      // A cluster always belongs to a word, white space such as U+3000 too,
      // and one of no width never breaks a line. So does WrapStyled, which
      // draws the cell: breaks it does not make would give the row blank
      // lines, or too few lines to show the text.
      Cluster c = NextCluster(text, i);
      if (c.width > 0 && wordWidth + c.width > limit) flushWord();
      word.append(text.substr(i, c.end - i));
      if (c.width > 0) {
        wordWidth += c.width;
        if (lineWidth + wordWidth + pendingSpaces() > limit) lineBreak();
      }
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
        if (lineWidth + pendingSpaces() > limit) lineWidth = 0; else out += spaces;
        spaces.clear();
      }
      flushWord();
      lineBreak();
    } else if ((b >= 0x09 && b <= 0x0D) || b == ' ' || b == 0x85) {
      flushWord();
      AppendControl(spaces, b);
    } else {
      // A hyphen that does not fit is an ordinary cell, so it can move to
      // the next line, and the spaces before it are dropped at the break,
      // instead of either overhanging this line.
      if (b == '-' && lineWidth + pendingSpaces() + wordWidth < limit) {
        flushSpaces();
        flushWord();
        out += '-';
        ++lineWidth;
        continue;
      }
      // The word may already be full from wider clusters or a hyphen; close
      // it before it grows past the limit, as clusters do.
      if (wordWidth + 1 > limit) flushWord();
      if (lineWidth == limit) lineBreak();
      AppendControl(word, b);
      ++wordWidth;
      // A full word is closed at once, unless spaces before it would make
      // it overhang: then the break below comes first.
      if (wordWidth == limit && lineWidth + pendingSpaces() + wordWidth <= limit) flushWord();
      if (lineWidth + wordWidth + pendingSpaces() > limit) lineBreak();
    }
  }

  if (wordWidth == 0) {
    if (lineWidth + pendingSpaces() <= limit) out += spaces;
    spaces.clear();
  }
  flushWord();
  return out;
}

}  // namespace orvo::ui
