#include "internal/table/table_wrap.h"

#include <cstddef>

namespace orvo::table {

void WrapAsciiStyled(std::string_view text, int limit, std::string& out) {
  if (text.empty() || limit < 1) {
    out.append(text);
    return;
  }
  // As in WrapStyled: the pending word and the pending spaces are each one
  // unbroken stretch of the text, [wordBegin, wordEnd) and [spaceBegin,
  // spaceEnd). With no escape sequence the pen stays empty, so a break is a
  // bare LF and every space is a space. The wrap keeps every byte or drops
  // it and adds at most one LF a byte, so it is written through a pointer
  // into room for twice the text.
  const size_t start = out.size();
  out.resize(start + 2 * text.size());
  char* const first = out.data() + start;
  char* p = first;
  const char* const src = text.data();
  std::size_t wordBegin = 0, wordEnd = 0, spaceBegin = 0, spaceEnd = 0;
  long long wordWidth = 0, lineWidth = 0;
  auto pendingSpaces = [&] { return static_cast<long long>(spaceEnd - spaceBegin); };
  auto copy = [&p, src](std::size_t begin, std::size_t end) {
    for (std::size_t i = begin; i < end; ++i) *p++ = src[i];
  };
  auto flushSpaces = [&] {
    copy(spaceBegin, spaceEnd);
    lineWidth += pendingSpaces();
    spaceBegin = spaceEnd;
  };
  auto flushWord = [&] {
    if (wordBegin == wordEnd) return;
    if (lineWidth + pendingSpaces() > limit) spaceBegin = spaceEnd;
    flushSpaces();
    copy(wordBegin, wordEnd);
    lineWidth += wordWidth;
    wordBegin = wordEnd;
    wordWidth = 0;
  };
  auto lineBreak = [&] {
    *p++ = '\n';
    lineWidth = 0;
    spaceBegin = spaceEnd;
  };

  for (std::size_t at = 0; at < text.size(); ++at) {
    const char ch = src[at];
    if (ch == ' ') {
      flushWord();
      if (spaceBegin == spaceEnd) spaceBegin = at;
      spaceEnd = at + 1;
    } else if (ch == '-' && lineWidth + pendingSpaces() + wordWidth + 1 <= limit) {
      flushSpaces();
      flushWord();
      *p++ = '-';
      lineWidth += 1;
    } else {
      if (wordWidth + 1 > limit) flushWord();
      if (wordBegin == wordEnd) wordBegin = at;
      wordEnd = at + 1;
      wordWidth += 1;
      if (lineWidth + wordWidth + pendingSpaces() > limit) lineBreak();
    }
  }
  if (wordWidth == 0) {
    if (lineWidth + pendingSpaces() <= limit) flushSpaces();
    spaceBegin = spaceEnd;
  }
  flushWord();
  out.resize(start + static_cast<size_t>(p - first));
}

long long CountAsciiWrapLines(std::string_view text, int limit) {
  if (limit < 1) return 1;
  // As in WrapPlain, counting instead of writing: a word of ASCII is as wide
  // as it is long.
  long long wordWidth = 0, lineWidth = 0, spaces = 0, lines = 1;
  auto flushWord = [&] {
    if (wordWidth == 0) return;
    if (lineWidth + spaces > limit) spaces = 0;
    lineWidth += spaces + wordWidth;
    spaces = 0;
    wordWidth = 0;
  };
  auto lineBreak = [&] {
    ++lines;
    lineWidth = 0;
    spaces = 0;
  };
  for (const char ch : text) {
    if (ch == ' ') {
      flushWord();
      ++spaces;
      continue;
    }
    if (ch == '-' && lineWidth + spaces + wordWidth < limit) {
      lineWidth += spaces;
      spaces = 0;
      flushWord();
      ++lineWidth;
      continue;
    }
    if (wordWidth + 1 > limit) flushWord();
    if (lineWidth == limit) lineBreak();
    ++wordWidth;
    if (wordWidth == limit && lineWidth + spaces + wordWidth <= limit) flushWord();
    if (lineWidth + wordWidth + spaces > limit) lineBreak();
  }
  return lines;
}

}  // namespace orvo::table
