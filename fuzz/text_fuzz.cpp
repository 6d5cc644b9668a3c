// Measuring, cutting and wrapping text. Two kinds of input: raw bytes, where
// only what holds for any text is checked (widths within bounds, unchanged
// text when nothing needs doing, the same answer twice), and text built from
// tokens of known width, where content and escape sequences can be followed
// through every function.
#include <cstdint>
#include <string>

#include "fuzz/fuzz_input.h"
#include "internal/width/text_width.h"
#include "internal/width/truncate.h"
#include "internal/width/wrap_plain.h"
#include "internal/width/wrap_styled.h"

namespace {

using namespace orvo::fuzz;
using orvo::width::BlockHeight;
using orvo::width::BlockWidth;
using orvo::width::TextWidth;
using orvo::width::TruncateToWidth;
using orvo::width::WrapPlain;
using orvo::width::WrapStyled;

const char* const kTails[] = {"", "\xe2\x80\xa6", "...", "\xe8\xa1\xa8"};  // "", ellipsis, dots, wide

void CheckMeasures(std::string_view text) {
  int width = TextWidth(text);
  ORVO_FUZZ_CHECK(width >= 0, text);
  int widest = 0;
  size_t lines = 0;
  for (std::string_view line : Lines(text)) {
    widest = std::max(widest, TextWidth(line));
    ++lines;
  }
  ORVO_FUZZ_CHECK(BlockWidth(text) == widest, text);
  ORVO_FUZZ_CHECK(BlockHeight(text) == static_cast<int>(lines), text);
}

// Holds for every text: never wider than asked, the text itself when it fits.
std::string CheckTruncate(std::string_view text, int width, std::string_view tail) {
  std::string cut = TruncateToWidth(text, width, tail);
  if (TextWidth(text) <= width) {
    ORVO_FUZZ_CHECK(cut == text, text);
  } else if (width < TextWidth(tail)) {
    ORVO_FUZZ_CHECK(cut.empty(), text);
  } else {
    ORVO_FUZZ_CHECK(TextWidth(cut) <= width, text);
  }
  ORVO_FUZZ_CHECK(cut == TruncateToWidth(text, width, tail), text);
  return cut;
}

// A line wider than the limit is only allowed where one cluster alone is
// wider; `widest` is the widest cluster the text can hold, or -1 when unknown.
// That holds for white space at a break and for hyphens too: a wrapped line
// never overhangs, or the table's row heights would be wrong.
void CheckWrapWidths(std::string_view text, std::string_view wrapped, int limit, int widest) {
  if (limit < 1) {
    ORVO_FUZZ_CHECK(wrapped == text, text);
    return;
  }
  if (widest < 0 || widest > limit) return;
  for (std::string_view line : Lines(wrapped))
    ORVO_FUZZ_CHECK(TextWidth(line) <= limit, std::string(text) + " => " + std::string(wrapped));
}

void RawBytes(std::string_view text, int limit, int width, std::string_view tail) {
  CheckMeasures(text);
  CheckTruncate(text, width, tail);
  std::string styled = WrapStyled(text, limit);
  std::string plain = WrapPlain(text, limit);
  CheckWrapWidths(text, styled, limit, -1);
  CheckWrapWidths(text, plain, limit, -1);
  ORVO_FUZZ_CHECK(styled == WrapStyled(text, limit), text);
  ORVO_FUZZ_CHECK(plain == WrapPlain(text, limit), text);
  if (text.empty()) ORVO_FUZZ_CHECK(styled.empty(), text);
}

void Tokens(Input& in, int limit, int width, std::string_view tail) {
  TokenTextResult made = TokenText(in, 200);
  const std::string& text = made.text;
  CheckMeasures(text);
  ORVO_FUZZ_CHECK(TextWidth(text) == made.width, text);

  // Cutting keeps every escape sequence, in order, and a prefix of the
  // content; the tail stands where the first character was dropped.
  std::string cut = CheckTruncate(text, width, tail);
  if (!cut.empty()) {
    Parts before = Split(text), after = Split(cut);
    ORVO_FUZZ_CHECK(after.escapes == before.escapes, text);
    std::string shown = Without(after.content, {"\t", "\n", "\r"});
    std::string all = Without(before.content, {"\t", "\n", "\r"});
    if (cut != text) {
      ORVO_FUZZ_CHECK(shown.size() >= tail.size() && shown.ends_with(tail), text);
      shown.resize(shown.size() - tail.size());
    }
    ORVO_FUZZ_CHECK(all.starts_with(shown), text);
  }

  // Wrapping may drop white space at a break and add line breaks and the
  // sequences that close and reopen styling around them; everything else
  // comes through in order.
  const std::initializer_list<std::string_view> spaces = {" ", "\t", "\n", "\r", "\xe3\x80\x80"};
  std::string content = Without(Split(text).content, spaces);
  std::string styled = WrapStyled(text, limit);
  std::string plain = WrapPlain(text, limit);
  CheckWrapWidths(text, styled, limit, made.widest);
  CheckWrapWidths(text, plain, limit, made.widest);
  if (limit >= 1) {
    ORVO_FUZZ_CHECK(Without(Split(styled).content, spaces) == content, text);
    ORVO_FUZZ_CHECK(Without(Split(plain).content, spaces) == content, text);
    // The plain wrap adds no escape sequences: it tracks no styling.
    ORVO_FUZZ_CHECK(Split(plain).escapes == Split(text).escapes, text);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in{data, size};
  bool raw = in.Bit();
  int limit = in.Range(-2, 40);
  int width = in.Range(-2, 60);
  std::string_view tail = kTails[in.Byte() % std::size(kTails)];
  if (raw) {
    RawBytes(in.Rest(), limit, width, tail);
  } else {
    Tokens(in, limit, width, tail);
  }
  return 0;
}
