#include "internal/width/wrap_plain.h"

#include "internal/text/escape_recogniser.h"
#include "internal/text/utf8.h"
#include "internal/width/grapheme.h"
#include "internal/width/wrap_line.h"

namespace orvo::width {

using text::AppendUtf8;
using text::ByteClass;
using text::EscState;
using text::EscStep;
using text::StepEscape;

namespace {

// A C1 control byte stands for the code point of the same value; it is kept
// as that code point's UTF-8 form so the result stays valid UTF-8.
void appendControl(std::string& to, unsigned char b) { AppendUtf8(to, b); }

}  // namespace

std::string WrapPlain(std::string_view text, int limit) {
  if (limit < 1) return std::string(text);

  WrapLine<OwnedRun, PlainBreaks> line(limit);
  line.out.reserve(text.size() + text.size() / 8);
  std::string& word = line.word.bytes;

  EscState state = EscState::Ground;
  for (std::size_t i = 0; i < text.size();) {
    auto b = static_cast<unsigned char>(text[i]);
    EscStep step = StepEscape(state, b);
    if (step.next == EscState::Utf8) {
      // A cluster always belongs to a word, white space such as U+3000 too,
      // and one of no width never breaks a line. So does WrapStyled, which
      // draws the cell: breaks it does not make would give the row blank
      // lines, or too few lines to show the text.
      Cluster c = NextCluster(text, i);
      auto add = [&] { word.append(text.substr(i, c.end - i)); };
      if (c.width > 0) line.AddCells(c.width, add);
      else add();
      i = c.end;
      state = EscState::Ground;
      continue;
    }
    state = step.next;
    ++i;
    if (step.cls == ByteClass::Neither) {
      word += static_cast<char>(b);
      continue;
    }
    if (b == '\n') {
      line.LineFeed();
    } else if ((b >= 0x09 && b <= 0x0D) || b == ' ' || b == 0x85) {
      line.FlushWord();
      appendControl(line.spaces.bytes, b);
    } else if (b == '-' && line.PlaceHyphen()) {
      // placed after the word, on this line
    } else {
      // The word may already be full from wider clusters or a hyphen; close
      // it before it grows past the limit, as clusters do.
      if (line.wordWidth + 1 > limit) line.FlushWord();
      if (line.lineWidth == limit) line.Break();
      appendControl(word, b);
      ++line.wordWidth;
      // A full word is closed at once, unless spaces before it would make
      // it overhang: then the break below comes first.
      if (line.wordWidth == limit && line.lineWidth + line.PendingSpaces() + line.wordWidth <= limit) line.FlushWord();
      if (line.Overflows()) line.Break();
    }
  }
  return line.Finish();
}

}  // namespace orvo::width
