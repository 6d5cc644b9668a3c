#include "internal/width/truncate.h"

#include "internal/text/escape_recogniser.h"
#include "internal/text/utf8.h"
#include "internal/width/grapheme.h"
#include "internal/width/text_width.h"

namespace orvo::width {

using text::EscState;
using text::EscStep;
using text::IsContinuationByte;
using text::StepEscape;
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

// Where `out` ends in the lead byte (and continuation bytes) of a UTF-8
// sequence that `next` would carry on validly, the offset of that lead byte;
// otherwise kNone.
std::size_t unfinishedLead(const std::string& out, unsigned char next) {
  if (!IsContinuationByte(next)) return kNone;
  const std::size_t n = out.size();
  std::size_t back = 1;
  while (back <= 3 && back <= n && IsContinuationByte(static_cast<unsigned char>(out[n - back]))) ++back;
  if (back > 3 || back > n) return kNone;
  const std::size_t lead = n - back;
  const auto b0 = static_cast<unsigned char>(out[lead]);
  if (b0 < 0xC2 || b0 > 0xF4) return kNone;
  const std::size_t need = b0 < 0xE0 ? 2 : b0 < 0xF0 ? 3 : 4;
  if (back + 1 > need) return kNone;
  // Bytes after `next` can only be continuation bytes of any value, so one
  // of them stands for all.
  char probe[4];
  for (std::size_t k = 0; k < back; ++k) probe[k] = out[lead + k];
  probe[back] = static_cast<char>(next);
  for (std::size_t k = back + 1; k < need; ++k) probe[k] = static_cast<char>(0x80);
  return text::DecodeUtf8(std::string_view(probe, need), 0).invalid ? kNone : lead;
}

// Appends `piece` where text was left out. A byte kept before the gap that
// was read as U+FFFD (a lead byte whose sequence broke off) must stay that
// one cell: bytes from after the gap, say C1 controls, or the tail, could
// otherwise finish its sequence into a different, possibly wide, character.
// Written as U+FFFD itself, it reads the same and can no longer be finished.
void appendAfterGap(std::string& out, std::string_view piece) {
  if (piece.empty()) return;
  std::size_t lead = unfinishedLead(out, static_cast<unsigned char>(piece[0]));
  if (lead != kNone) out.replace(lead, 1, "\xEF\xBF\xBD");
  out += piece;
}

}  // namespace

std::string TruncateToWidth(std::string_view text, int width, std::string_view tail) {
  if (TextWidth(text) <= width) return std::string(text);
  int room = width - TextWidth(tail);
  if (room < 0) return {};
  std::string out;
  out.reserve(text.size() + tail.size() + 2);
  int cells = 0;
  bool cut = false;
  bool gap = false;  // something was left out since the last byte written
  EscState state = EscState::Ground;
  std::size_t i = 0;
  while (i < text.size()) {
    auto b = static_cast<unsigned char>(text[i]);
    if (state == EscState::Ground && b >= 0x20 && b <= 0x7E) {
      if (!cut && cells >= room) {
        appendAfterGap(out, tail);
        cut = true;
      }
      if (!cut) {
        out += static_cast<char>(b);
        ++cells;
      } else {
        gap = true;
      }
      ++i;
      continue;
    }
    EscStep step = StepEscape(state, b);
    if (step.next == EscState::Utf8) {
      Cluster c = NextCluster(text, i);
      // A character read inside an escape sequence ends that sequence. Left
      // out, it would leave the sequence open in the result, and the tail
      // and the bytes after it would be read as part of it (or a string
      // sequence would take printable bytes in): CAN, no cell, ends it in
      // its place.
      const bool endsSequence = state != EscState::Ground;
      const bool cutHere = !cut && cells + c.width > room;
      if (cutHere) {
        if (endsSequence) appendAfterGap(out, "\x18");
        appendAfterGap(out, tail);
        cut = true;
      }
      if (!cut) {
        out.append(text.substr(i, c.end - i));
        cells += c.width;
      } else {
        if (endsSequence && !cutHere) appendAfterGap(out, "\x18");
        gap = true;
      }
      i = c.end;
      state = EscState::Ground;
      continue;
    }
    if (gap) {
      appendAfterGap(out, std::string_view(text.data() + i, 1));
      gap = false;
    } else {
      out += static_cast<char>(b);
    }
    state = step.next;
    ++i;
  }
  return out;
}

}  // namespace orvo::width
