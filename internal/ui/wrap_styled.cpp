/*
 * Wraps styled text to a cell limit without splitting an escape sequence or a grapheme cluster.
 * The text is read token by token, and each token goes to the WrapLine as part of a word, as white
 * space or as a line feed. Sequences also update the pen and link that the line keeps as its
 * styling.
 */
#include "internal/ui/wrap_styled.h"

#include <cstdint>

#include "internal/text/escape_sequence.h"
#include "internal/ui/grapheme.h"
#include "internal/ui/sgr_pen.h"
#include "internal/ui/wrap_line.h"

namespace orvo::ui {

using text::EscapeSequence;
using text::ReadSequence;
using text::SequenceForm;
using text::StartsSequence;

namespace {

enum class Kind : std::uint8_t { Text, Sequence, Byte };

// A width of 0 does not mean a plain byte: sequences have it, and so can a cluster, so the kind
// must be tested too.
struct Token {
  std::size_t end = 0;
  int width = 0;
  Kind kind = Kind::Byte;
  EscapeSequence sequence;  // for Kind::Sequence
};

// Inlined: returned through memory for every byte, the token cost more
// than reading it.
[[gnu::always_inline]] inline Token nextToken(std::string_view t, std::size_t pos) {
  auto b = static_cast<unsigned char>(t[pos]);
  Token tok;
  if (b >= 0x20 && b <= 0x7E) {  // first: most bytes, and no introducer among them
    tok.kind = Kind::Text;
    tok.end = pos + 1;
    tok.width = 1;
    return tok;
  }
  if (StartsSequence(b)) {
    tok.kind = Kind::Sequence;
    tok.sequence = ReadSequence(t, pos);
    tok.end = tok.sequence.end;
    return tok;
  }
  if (b >= 0xC0) {
    Cluster c = NextCluster(t, pos);
    tok.kind = Kind::Text;
    tok.end = c.end;
    tok.width = c.width;
  } else {
    // What is left is a control byte, or one from 0x7F to 0xBF that starts no sequence; it stands
    // alone and takes no cells.
    tok.end = pos + 1;
  }
  return tok;
}

}  // namespace

std::string WrapStyled(std::string_view text, int limit) {
  if (text.empty() || limit < 1) return std::string(text);

  WrapLine<SourceRun, LineStyling> line(limit);
  line.out.reserve(text.size() + text.size() / 8);
  // Word and spaces are extended by offsets into the source, so both need its start as their base
  // before the first token.
  line.word.base = line.spaces.base = text.data();
  Pen& pen = line.styling.pen;

  for (std::size_t pos = 0; pos < text.size();) {
    const std::size_t at = pos;
    const char first = text[at];
    const Token tok = nextToken(text, at);
    pos = tok.end;
    auto addToWord = [&] { line.word.Extend(at, pos); };
    // A space ends the word unless the pen marks spaces; then it falls through to the general case
    // and counts as a cell of the word.
    if (tok.width == 1 && first == ' ' && !pen.MarksSpaces()) {
      line.FlushWord();
      line.spaces.Extend(at, pos);
    } else if (tok.width == 1 && first == '-') {
      // A hyphen that cannot be placed on the line joins the word like any other cell.
      if (!line.PlaceHyphen()) line.AddCells(1, addToWord);
    } else if (tok.width > 0) {
      line.AddCells(tok.width, addToWord);
    } else if (tok.kind == Kind::Byte && first == '\t') {
      line.FlushWord();
      line.spaces.Extend(at, pos);
    } else if (tok.kind == Kind::Byte && first == '\n') {
      line.LineFeed();
    } else {
      if (tok.kind == Kind::Sequence) {
        const EscapeSequence& seq = tok.sequence;
        // The pen is updated before the sequence's own bytes join the word.
        if (seq.IsSgr()) ReadSgr(seq.parameters, pen);
        if (seq.form == SequenceForm::Osc && !seq.intermediate && IsHyperlinkData(seq.data))
          ReadLink(seq.data, line.styling.link);
      }
      // Sequences, clusters of no width and other control bytes stay with the word, so they move
      // with it to the next line and never cause a break.
      addToWord();
    }
  }
  return line.Finish();
}

}  // namespace orvo::ui
