#include "internal/width/wrap_styled.h"

#include "internal/text/escape_sequence.h"
#include "internal/width/grapheme.h"
#include "internal/width/sgr_pen.h"
#include "internal/width/wrap_line.h"

namespace orvo::width {

using text::EscapeSequence;
using text::ReadSequence;
using text::StartsSequence;

std::string WrapStyled(std::string_view text, int limit) {
  if (text.empty() || limit < 1) return std::string(text);

  WrapLine<SourceRun, LineStyling> line(limit);
  line.out.reserve(text.size() + text.size() / 8);
  line.word.base = line.spaces.base = text.data();
  const Pen& pen = line.styling.pen;

  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const auto b = static_cast<unsigned char>(text[at]);
    auto addToWord = [&] { line.word.Extend(at, pos); };
    if (b >= 0x20 && b <= 0x7E) {  // first: most bytes, and no introducer among them
      pos = at + 1;
      if (b == ' ' && !pen.MarksSpaces()) {
        line.FlushWord();
        line.spaces.Extend(at, pos);
      } else if (b == '-') {
        if (!line.PlaceHyphen()) line.AddCells(1, addToWord);
      } else {
        line.AddCells(1, addToWord);
      }
    } else if (b >= 0xC0) {
      // Every byte from 0xC0 starts a cluster, a broken one too: U+FFFD, one
      // cell wide. None of them introduces a sequence.
      const Cluster c = NextCluster(text, at);
      pos = c.end;
      if (c.width > 0) line.AddCells(c.width, addToWord);
      else addToWord();
    } else if (StartsSequence(b)) {
      const EscapeSequence sequence = ReadSequence(text, at);
      pos = sequence.end;
      line.styling.Read(sequence);
      addToWord();
    } else {
      pos = at + 1;
      if (b == '\t') {
        line.FlushWord();
        line.spaces.Extend(at, pos);
      } else if (b == '\n') {
        line.LineFeed();
      } else {
        addToWord();  // a control or a stray byte: no width
      }
    }
  }
  return line.Finish();
}

}  // namespace orvo::width
