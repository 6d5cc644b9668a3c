#pragma once

// Shared by the fuzz targets: reading parameters off the front of the input,
// building text from tokens whose widths and kinds are known in advance, and
// telling the escape sequences of such text from its content without using the
// code under test.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

namespace orvo::fuzz {

// Reads the input front to back; past the end every read gives 0, so that any
// input, the empty one included, decodes to something.
struct Input {
  const uint8_t* data;
  size_t size;
  size_t pos = 0;

  uint8_t Byte() { return pos < size ? data[pos++] : 0; }
  bool Bit() { return Byte() & 1; }
  // An integer in [lo, hi].
  int Range(int lo, int hi) { return lo + static_cast<int>(Byte() % (hi - lo + 1)); }
  std::string_view Rest() {
    std::string_view rest(reinterpret_cast<const char*>(data) + pos, size - pos);
    pos = size;
    return rest;
  }
  bool Empty() const { return pos >= size; }
};

// A token of generated text. Escape sequences are written only in forms that
// Escapes() below can take apart; content never holds ESC or BEL.
struct Token {
  const char* bytes;
  int width;    // cells on a terminal
  bool escape;  // an escape sequence: no cells, must survive cutting
};

inline const std::vector<Token>& Tokens() {
  static const std::vector<Token> tokens = {
      {"a", 1, false},
      {"b", 1, false},
      {"Z", 1, false},
      {"7", 1, false},
      {" ", 1, false},
      {" ", 1, false},
      {"-", 1, false},
      {"\t", 0, false},
      {"\n", 0, false},
      {"\r\n", 0, false},
      {"\xd0\x96", 1, false},                          // Cyrillic capital zhe
      {"\xe2\x80\xa6", 1, false},                      // horizontal ellipsis
      {"\xe2\x94\x80", 1, false},                      // box drawing horizontal
      {"\xe8\xa1\xa8", 2, false},                      // CJK ideograph, wide
      {"\xf0\x9f\x98\x80", 2, false},                  // grinning face emoji
      {"\xe2\x9d\xa4", 1, false},                      // heavy heart, text presentation
      {"\xe2\x9d\xa4\xef\xb8\x8f", 2, false},          // heart with VS16: emoji presentation
      {"e\xcc\x81", 1, false},                         // e with combining acute
      {"\xf0\x9f\x87\xa9\xf0\x9f\x87\xaa", 2, false},  // flag: two regional indicators
      {"\xed\x95\x9c", 2, false},                      // Hangul syllable, wide
      {"\xe3\x80\x80", 2, false},                      // ideographic space: white space, wide
      {"\x1b[1;92m", 0, true},
      {"\x1b[0m", 0, true},
      {"\x1b[m", 0, true},
      {"\x1b[3;97;48;5;238m", 0, true},
      {"\x1b[7m", 0, true},           // reverse: spaces stay
      {"\x1b[4:3m", 0, true},         // curly underline, a sub-parameter
      {"\x1b[38;2;1;2;3m", 0, true},  // direct colour
      {"\x1b[22;23;24;27;39;49m", 0, true},
      {"\x1b]8;;https://example.invalid/x\x07", 0, true},        // hyperlink opened, BEL
      {"\x1b]8;id=1;https://example.invalid/y\x1b\\", 0, true},  // opened, ST
      {"\x1b]8;;\x07", 0, true},                                 // hyperlink closed
  };
  return tokens;
}

// Text of up to `count` tokens chosen by the input. No two tokens join into
// one grapheme cluster, so the text is as wide as its tokens together.
struct TokenTextResult {
  std::string text;
  int width = 0;   // the sum of the token widths
  int widest = 0;  // the widest single token
};

inline TokenTextResult TokenText(Input& in, size_t count) {
  const auto& tokens = Tokens();
  TokenTextResult r;
  for (size_t i = 0; i < count && !in.Empty(); ++i) {
    const Token& t = tokens[in.Byte() % tokens.size()];
    r.text += t.bytes;
    r.width += t.width;
    if (t.width > r.widest) r.widest = t.width;
  }
  return r;
}

// Splits text made of Tokens() (or of what the code under test makes from it:
// SGR sequences, hyperlinks, line breaks) into its escape sequences and its
// content, each concatenated in order.
struct Parts {
  std::string escapes;
  std::string content;
};

inline Parts Split(std::string_view text) {
  Parts parts;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '\x1b' || i + 1 >= text.size()) {
      parts.content += text[i++];
      continue;
    }
    size_t start = i;
    if (text[i + 1] == '[') {
      i += 2;
      while (i < text.size() && !(text[i] >= 0x40 && text[i] <= 0x7e)) ++i;
      if (i < text.size()) ++i;
    } else if (text[i + 1] == ']') {
      i += 2;
      while (i < text.size() && text[i] != '\x07' && !(text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '\\'))
        ++i;
      if (i < text.size()) i += text[i] == '\x07' ? 1 : 2;
    } else {
      i += 2;
    }
    parts.escapes.append(text.substr(start, i - start));
  }
  return parts;
}

// `text` without the bytes and sequences given: what is left of the content
// once a wrap may have dropped or added white space.
inline std::string Without(std::string text, std::initializer_list<std::string_view> drop) {
  for (std::string_view d : drop) {
    if (d.empty()) continue;
    std::string out;
    for (size_t i = 0; i < text.size();) {
      if (text.compare(i, d.size(), d) == 0) {
        i += d.size();
      } else {
        out += text[i++];
      }
    }
    text = out;
  }
  return text;
}

inline std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> lines;
  size_t start = 0;
  for (;;) {
    size_t lf = text.find('\n', start);
    lines.push_back(text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start));
    if (lf == std::string_view::npos) return lines;
    start = lf + 1;
  }
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF).
inline bool ValidUtf8(std::string_view text) {
  size_t i = 0;
  while (i < text.size()) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
    if (n == 0 || i + n > text.size()) return false;
    uint32_t cp = n == 1 ? c : c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
      unsigned char d = static_cast<unsigned char>(text[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    static const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
    if (cp < least[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

// A broken invariant: prints what was expected and aborts, so libFuzzer
// records the input as a crash.
[[noreturn]] inline void Fail(const char* what, std::string_view detail = {}) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  if (!detail.empty()) {
    std::fprintf(stderr, "  [");
    for (unsigned char c : detail) {
      if (c >= 0x20 && c < 0x7f && c != '\\') std::fputc(c, stderr);
      else std::fprintf(stderr, "\\x%02x", c);
    }
    std::fprintf(stderr, "]\n");
  }
  std::abort();
}

#define ORVO_FUZZ_CHECK(cond, detail)                 \
  do {                                                \
    if (!(cond)) ::orvo::fuzz::Fail(#cond, (detail)); \
  } while (0)

}  // namespace orvo::fuzz
