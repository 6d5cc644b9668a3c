#include "internal/text/shorten.h"

#include <algorithm>
#include <vector>

#include "internal/text/utf8.h"

namespace orvo::text {
namespace {

bool isHex(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Bytes of the escape at `pos` (a backslash), or 0 when none starts there.
// A backslash of the text's own is not escaped, so "\\" is no unit: the
// second backslash may begin a real escape.
std::size_t escapeLength(std::string_view text, std::size_t pos) {
  if (pos + 1 >= text.size()) return 0;
  std::size_t digits = 0;
  switch (text[pos + 1]) {
    case 'x': digits = 2; break;
    case 'u': digits = 4; break;
    case 'U': digits = 8; break;
    case 'a':
    case 'b':
    case 'f':
    case 'n':
    case 'r':
    case 't':
    case 'v': return 2;
    default: return 0;
  }
  if (pos + 2 + digits > text.size()) return 0;
  for (std::size_t i = 0; i < digits; ++i)
    if (!isHex(text[pos + 2 + i])) return 0;
  return 2 + digits;
}

// What may not be cut apart: one escape, or one character.
struct Unit {
  std::size_t at;
  std::size_t bytes;
  std::size_t characters;
};

}  // namespace

std::string ShortenForMessage(std::string_view escaped, std::size_t limit) {
  // Short texts, by far the most, are taken without a second look: a text
  // has no more characters than bytes.
  if (escaped.size() <= limit) return std::string(escaped);
  std::vector<Unit> units;
  std::size_t characters = 0;
  for (std::size_t pos = 0; pos < escaped.size();) {
    Unit unit{pos, 0, 1};
    if (escaped[pos] == '\\') {
      unit.bytes = escapeLength(escaped, pos);
      unit.characters = unit.bytes;
    }
    if (unit.bytes == 0) {
      unit.bytes = DecodeUtf8(escaped, pos).length;
      unit.characters = 1;
    }
    units.push_back(unit);
    characters += unit.characters;
    pos += unit.bytes;
  }
  if (characters <= limit) return std::string(escaped);
  if (limit == 0) return "";

  // Two thirds of the room for the beginning (scheme and host), the rest for
  // the end (path and query), one character for the mark.
  const std::size_t room = limit - 1;
  const std::size_t headRoom = room - room / 3;
  std::size_t head = 0;  // units kept from the front
  std::size_t used = 0;
  while (head < units.size() && used + units[head].characters <= headRoom) used += units[head++].characters;
  std::size_t tail = units.size();  // first unit kept at the back
  while (tail > head && used + units[tail - 1].characters <= room) used += units[--tail].characters;

  const std::size_t headEnd = head == 0 ? 0 : units[head - 1].at + units[head - 1].bytes;
  const std::size_t tailStart = tail == units.size() ? escaped.size() : units[tail].at;
  std::string out;
  out.reserve(headEnd + 3 + (escaped.size() - tailStart));
  out.append(escaped.substr(0, headEnd));
  out.append("…");
  out.append(escaped.substr(tailStart));
  return out;
}

std::string ShortenLongWords(std::string_view escaped, std::size_t limit) {
  if (escaped.size() <= limit) return std::string(escaped);
  std::string out;
  out.reserve(escaped.size());
  while (true) {
    const std::size_t end = std::min(escaped.find(' '), escaped.size());
    out += ShortenForMessage(escaped.substr(0, end), limit);
    if (end == escaped.size()) return out;
    out += ' ';
    escaped.remove_prefix(end + 1);
  }
}

}  // namespace orvo::text
