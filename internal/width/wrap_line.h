#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

namespace orvo::width {

// A pending stretch of the text being wrapped, kept as offsets. The styled
// wrap's word and spaces are each one unbroken stretch of its input, since
// whatever goes elsewhere flushes the word first; so nothing is copied until
// it reaches the output.
struct SourceRun {
  const char* base = nullptr;
  std::size_t begin = 0, end = 0;

  std::size_t Size() const { return end - begin; }
  bool Empty() const { return begin == end; }
  void Clear() { begin = end; }
  void Extend(std::size_t from, std::size_t to) {
    if (begin == end) begin = from;
    end = to;
  }
  void AppendTo(std::string& out) const { out.append(base + begin, end - begin); }
};

// Pending bytes of its own: the plain wrap rewrites C1 bytes as UTF-8, so its
// pieces are no longer a stretch of the input.
struct OwnedRun {
  std::string bytes;

  std::size_t Size() const { return bytes.size(); }
  bool Empty() const { return bytes.empty(); }
  void Clear() { bytes.clear(); }
  void AppendTo(std::string& out) const { out += bytes; }
};

// A break is a bare LF; nothing is carried over.
struct PlainBreaks {
  void TakeLine() {}
  void Break(std::string& out) const { out += '\n'; }
  void Finish(std::string&) const {}
};

// The line that both word wraps build: the output so far, the pending word
// and the pending spaces, and the widths that decide where a line breaks.
// `Run` holds the pending bytes (SourceRun or OwnedRun); `Styling` is told
// when a word is placed and writes each break (PlainBreaks, or the styled
// wrap's pen and link).
template <class Run, class Styling>
struct WrapLine {
  explicit WrapLine(int lineLimit) : limit(lineLimit) {}

  std::string out;
  Run word, spaces;
  long long wordWidth = 0, lineWidth = 0;  // wide enough that no text can overflow them
  long long limit;
  Styling styling;

  // Pending spaces count one cell per byte.
  long long PendingSpaces() const { return static_cast<long long>(spaces.Size()); }

  void FlushSpaces() {
    spaces.AppendTo(out);
    lineWidth += PendingSpaces();
    spaces.Clear();
  }

  void FlushWord() {
    if (word.Empty()) return;
    // Spaces that no longer fit can only end this line: anything visible
    // after them breaks it. Dropped here, they do not overhang the line
    // when the word is only a sequence of no width.
    if (lineWidth + PendingSpaces() > limit) spaces.Clear();
    styling.TakeLine();
    FlushSpaces();
    word.AppendTo(out);
    lineWidth += wordWidth;
    word.Clear();
    wordWidth = 0;
  }

  void Break() {
    styling.Break(out);
    lineWidth = 0;
    spaces.Clear();
  }

  // Whether a line of this width would overhang with the word and spaces
  // pending.
  bool Overflows() const { return lineWidth + wordWidth + PendingSpaces() > limit; }

  // A piece of `cells` cells (at least one) already added to the word: the
  // word was closed first if the piece would make it wider than a line, and
  // the line breaks once it overhangs.
  template <class Add>
  void AddCells(long long cells, Add&& add) {
    if (wordWidth + cells > limit) FlushWord();
    add();
    wordWidth += cells;
    if (Overflows()) Break();
  }

  // A hyphen stays on the line, after the word, when it fits there; then it
  // is written at once and true is returned. The spaces before it count
  // towards the line only then; otherwise the caller treats it as an
  // ordinary cell, so that it moves to the next line and the spaces are
  // dropped at the break instead of overhanging.
  bool PlaceHyphen() {
    if (lineWidth + PendingSpaces() + wordWidth + 1 > limit) return false;
    FlushSpaces();
    FlushWord();
    out += '-';
    lineWidth += 1;
    return true;
  }

  // A line feed in the text: spaces before it stay when they fit and are
  // dropped otherwise, and the line ends.
  void LineFeed() {
    if (wordWidth == 0) {
      if (lineWidth + PendingSpaces() > limit) lineWidth = 0;
      else spaces.AppendTo(out);
      spaces.Clear();
    }
    FlushWord();
    Break();
  }

  // The end of the text; returns the wrapped text.
  std::string Finish() {
    if (wordWidth == 0) {
      if (lineWidth + PendingSpaces() <= limit) spaces.AppendTo(out);
      spaces.Clear();
    }
    FlushWord();
    styling.Finish(out);
    return std::move(out);
  }
};

}  // namespace orvo::width
